/*
 * Checks for a PCI BIOS and masks IRQ 15 during start-up.
 */
#include "platform/platform.h"
#include "setup_diag/program/run_flags.h"
#include "setup_diag/flow/startup.h"

uint16_t DetectPciBios() {
  const platform::PciBiosInfo info = platform::GetPciBios().InstallationCheck();
  if (!info.present) return kNoPciBios;
  // Bit 0 is tested first, so a byte with both bits set (03h) counts as mechanism 1.
  if (info.mechanism & 0x01) return kPciMechanism1;
  if (info.mechanism & 0x02) return kPciMechanism2Only;
  return kPciNoUsableMechanism;
}

void MaskIrq15() {
  constexpr uint16_t kSlaveMaskPort = 0xA1;
  constexpr uint8_t kIrq15Bit = 0x80;
  platform::PortIo& io = platform::GetPortIo();
  const uint8_t mask = io.In8(kSlaveMaskPort);
  // Sets bit 7 alone and keeps the other lines: 2Dh becomes ADh.
  if ((mask & kIrq15Bit) == 0) io.Out8(kSlaveMaskPort, mask | kIrq15Bit);
}
