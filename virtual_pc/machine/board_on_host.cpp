/*
 * Builds a board together with its host side. An empty segment or capture name becomes a null
 * pointer, and both objects pass into the board's ownership. Nothing is opened on the host here:
 * the wire connects and the capture file opens at first use.
 */
#include "virtual_pc/machine/board_on_host.h"

#include <string>

#include "virtual_pc/network/pcap_capture.h"
#include "virtual_pc/network/vde_wire.h"

namespace vpc {

std::unique_ptr<lan_board::LanBoard> CreateLanBoardOnHost(
    const lan_board::BoardDescription& description, int index, DeviceContext& context) {
  std::unique_ptr<lan_board::Wire> wire =
      description.segment.empty()
          ? nullptr
          : lan_board::OpenVdeWire(description.segment,
                                   "Parvo LAN board " + std::to_string(index));
  std::unique_ptr<lan_board::Capture> capture =
      description.capture.empty() ? nullptr : lan_board::OpenPcapCapture(description.capture);
  return lan_board::CreateLanBoard(description, index, context, std::move(wire),
                                   std::move(capture));
}

}  // namespace vpc
