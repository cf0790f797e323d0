/*
 * Finds the adapters through the PCI BIOS, makes sure each one responds at its I/O base, and
 * passes control on. DiscoverBoards first fills boardTable from configuration space, then probes
 * every board found and moves those that fail to another port range. Only after that does it open
 * the board list (several boards) or set adapterContext and run the main menu (one board). The PCI
 * device index ties the steps together: it is both the position in boardTable and the key by which
 * a board is found again when its BAR 0 is rewritten.
 */
#include "setup_diag/flow/discovery.h"

#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/adapter/adapter_ids.h"
#include "setup_diag/flow/board_list.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/flow/main_menu.h"
#include "setup_diag/program/program_exit.h"
#include "setup_diag/program/run_flags.h"
#include "setup_diag/flow/startup.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/message_box.h"

namespace {

constexpr uint8_t kPciCommand = 0x04;
constexpr uint8_t kIoAndMemoryEnabled = 0x03;
constexpr uint8_t kBar0Low = 0x10;
constexpr uint8_t kBar0High = 0x12;
constexpr uint8_t kInterruptLine = 0x3C;

// Candidates run from 1000h to FFE0h in steps of 20h, 1920 in all; the last range ends exactly at
// FFFFh.
constexpr uint16_t kFirstCandidate = 0x1000;
constexpr uint16_t kLastCandidate = 0xFFE0;
constexpr uint16_t kRangeSize = 0x20;

// Command register values: page 0 stopped with remote DMA aborted, and the
// same in page 1.
constexpr uint8_t kStopPage0 = 0x21;
constexpr uint8_t kStopPage1 = 0x61;

// The origin 10, 10 is the window's top left corner, so the text is placed in screen coordinates:
// row 11, column 15 is row 1, column 5 of the block.
constexpr TextBlock<3, 61> kScanningText(10, 10, {
    {11, 15, "Wait While Scanning Slots .........................."},
});
constinit Window scanningWindow =
    MakeWindow(10, 10, 12, 70, WindowStyle{0, 0xCF, 0xCF, 0x07}, "", kScanningText);

constexpr TextBlock<5, 61> kNoBoardText{{
    {1, 3, "There is no LAN board found on your system. Please press"},
    {2, 3, "SPACE BAR to exit Parvolin and make sure you have a LAN"},
    {3, 3, "board on you system before you run Parvolin again."},
}};
constinit Window noBoardMessage =
    MakeWindow(8, 10, 12, 70, kWarningStyle, " Fatal Error ", kNoBoardText);

constexpr TextBlock<6, 64> kRelocatedText{{
    {1, 3, "Parvolin has detected that the assigned IO is occupied  by"},
    {2, 3, "the other device, so Parvolin tries to find an empty IO to"},
    {3, 3, "use. You can use VIEW CURRENT CONFIGURATION to view the new"},
    {4, 3, "assigned IO."},
}};
constinit Window relocationWarning =
    MakeWindow(7, 10, 12, 73, kWarningStyle, "", kRelocatedText);

constexpr TextBlock<6, 64> kNoFreeRangeText{{
    {1, 3, "Parvolin can not find any empty IO for your PCI LAN card."},
    {2, 3, "Contact with your PCI mother board vendor to solve this"},
    {3, 3, "problem."},
}};
constinit Window noFreeRangeMessage =
    MakeWindow(7, 10, 12, 73, kWarningStyle, "", kNoFreeRangeText);

bool FindBoard(uint16_t index, platform::PciAddress* address) {
  return platform::GetPciBios().FindDevice(ADAPTER_DEVICE_ID, ADAPTER_VENDOR_ID, index,
                                           address) == platform::kPciSuccessful;
}

void ScanForBoards() {
  platform::PciBios& bios = platform::GetPciBios();
  for (uint16_t index = 0; index < kMaxBoards; ++index) {
    platform::PciAddress address{};
    if (!FindBoard(index, &address)) continue;
    BoardEntry& entry = boardTable.entries[index];
    ++boardTable.boardCount;
    entry.present = 1;
    // The port probes made later need the board to decode I/O accesses, so this comes before any
    // of them.
    bios.WriteConfigByte(address, kPciCommand, kIoAndMemoryEnabled);
    uint16_t high = 0;
    uint16_t low = 0;
    bios.ReadConfigWord(address, kBar0High, &high);
    bios.ReadConfigWord(address, kBar0Low, &low);
    // Bit 0 of an I/O BAR marks the address space and is not part of the address: a low word of
    // 6101h gives base 6100h.
    entry.ioBase = ((static_cast<uint32_t>(high) << 16) | low) & ~uint32_t{1};
    bios.ReadConfigByte(address, kInterruptLine, &entry.irq);
  }
}

// Changes only the low word of BAR 0; the high word stays. Does nothing when the board is not
// found again.
void WriteBar0Low(uint16_t index, uint16_t value) {
  platform::PciAddress address{};
  if (FindBoard(index, &address)) {
    platform::GetPciBios().WriteConfigWord(address, kBar0Low, value);
  }
}

// The board answers at a base it was just moved to.
bool AnswersAt(uint16_t base) {
  platform::PortIo& io = platform::GetPortIo();
  io.Out8(base, kStopPage0);
  bool answers = io.In8(base) == kStopPage0 && io.In16(base + 0x0A) == ADAPTER_ID_WORD;
  // The page 1 write and read-back happen only after the command byte and the ID word have
  // matched, so a range that fails those checks gets no further test write.
  if (answers) {
    io.Out8(base, kStopPage1);
    io.Out16(base + 0x04, 0x5555);
    answers = io.In16(base + 0x04) == 0x5555;
  }
  // Reached on success and failure alike, so the board is left stopped in page 0.
  io.Out8(base, kStopPage0);
  return answers;
}

void MakeBoardsAnswer() {
  for (uint16_t index = 0; index < kMaxBoards; ++index) {
    BoardEntry& entry = boardTable.entries[index];
    if (entry.present == 0) continue;
    const uint16_t base = static_cast<uint16_t>(entry.ioBase);
    if (ProbeAdapterAt(base) == kProbeAnswers) continue;
    const uint16_t newBase = RelocateAdapterIo(base, index);
    if (newBase == 0) {
      ShowMessage(noFreeRangeMessage);
      QuitProgram();
    }
    // Only the low 16 bits are the port base, so the upper half of the BAR value is kept.
    entry.ioBase = (entry.ioBase & 0xFFFF0000u) | newBase;
    ShowMessage(relocationWarning);
  }
}

}  // namespace

// Checks the ID word first, then writes two patterns to page 1 registers and reads them back. Each
// return path selects page 0 again with the board stopped. The test overwrites those registers and
// does not put their old contents back.
uint16_t ProbeAdapterAt(uint16_t base) {
  platform::PortIo& io = platform::GetPortIo();
  io.Out8(base, kStopPage0);
  if (io.In16(base + 0x0A) != ADAPTER_ID_WORD) {
    io.Out8(base, kStopPage0);
    return kProbeWrongId;
  }
  // 5Ah and A5h are complements, so each tested bit has to hold both a 0 and a 1.
  static constexpr struct {
    uint8_t byte;
    uint16_t word;
  } kPatterns[] = {{0x5A, 0x5A5A}, {0xA5, 0xA5A5}};
  static constexpr uint16_t kWordRegisters[] = {0x02, 0x04, 0x08, 0x0C};
  for (const auto& pattern : kPatterns) {
    io.Out8(base, kStopPage1);
    io.Out8(base + 0x01, pattern.byte);
    for (uint16_t offset : kWordRegisters) io.Out16(base + offset, pattern.word);
    bool same = io.In8(base + 0x01) == pattern.byte;
    for (uint16_t offset : kWordRegisters) {
      if (!same) break;
      same = io.In16(base + offset) == pattern.word;
    }
    if (!same) {
      io.Out8(base, kStopPage0);
      return kProbeReadBackDiffers;
    }
  }
  io.Out8(base, kStopPage0);
  return kProbeAnswers;
}

bool IsIoRangeFree(uint16_t base) {
  platform::PortIo& io = platform::GetPortIo();
  // Any value may be the reference, not just FFh; what counts is that the other 31 ports read the
  // same.
  const uint8_t reference = io.In8(base);
  platform::IoDelay(100);
  // By offset, so that the range FFE0h-FFFFh does not wrap the loop.
  for (uint16_t offset = 1; offset < kRangeSize; ++offset) {
    const uint8_t value = io.In8(static_cast<uint16_t>(base + offset));
    platform::IoDelay(100);
    if (value != reference) return false;
  }
  return true;
}

uint16_t RelocateAdapterIo(uint16_t oldBase, uint16_t deviceIndex) {
  // The counter is 32 bits wide because FFE0h + 20h is 10000h; in 16 bits it would wrap to 0 and
  // the loop would not end.
  for (uint32_t candidate = kFirstCandidate; candidate <= kLastCandidate;
       candidate += kRangeSize) {
    const uint16_t base = static_cast<uint16_t>(candidate);
    // The range is tested before the board is moved there; afterwards the board's own registers
    // would be read.
    if (!IsIoRangeFree(base)) continue;
    WriteBar0Low(deviceIndex, base);
    if (AnswersAt(base)) return base;
    // Puts the old base back before the next candidate, so a search without success leaves BAR 0
    // at oldBase.
    WriteBar0Low(deviceIndex, oldBase);
  }
  return 0;
}

void DiscoverBoards() {
  OpenWindow(scanningWindow);
  ScanForBoards();
  if (boardTable.boardCount == 0) {
    ShowMessageWithBar(noBoardMessage, ExitBar);
    QuitProgram();
  }
  MakeBoardsAnswer();
  CloseWindow(scanningWindow);
  // SelectBoard does not return, so the code below runs with exactly one board, and the search for
  // the present entry must end.
  if (boardTable.boardCount > 1) SelectBoard();

  const BoardEntry* only = &boardTable.entries[0];
  while (only->present == 0) ++only;  // boardCount is 1 here
  adapterContext = {static_cast<uint16_t>(only->ioBase), only->irq};
  RunMainMenu();
  // ParvolinMain opens the title bar only when InstallerMode is 0, so closing it depends on the
  // same condition.
  if (InstallerMode == 0) CloseWindow(TitleBar);
}
