// A board of the machine with its cable and capture on the host: the
// description's segment through libvdeplug, its capture file through
// libpcap. The board's own library knows neither.
#pragma once
#include <memory>

#include "virtual_pc/lan_board/lan_board.h"

namespace vpc {

std::unique_ptr<lan_board::LanBoard> CreateLanBoardOnHost(
    const lan_board::BoardDescription& description, int index, DeviceContext& context);

}  // namespace vpc
