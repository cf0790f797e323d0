// STEPs 1 to 4 of the test log: the PCI mechanism, the board's resources,
// its EEPROM image and the counts of a batch of on-board test cycles.
#include "setup_diag/diag/test_log.h"

#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/adapter/onboard_diagnostics.h"
#include "setup_diag/config/board_config.h"
#include "setup_diag/diag/onboard_window.h"
#include "setup_diag/diag/test_log_lines.h"
#include "setup_diag/diag/test_log_stream.h"
#include "setup_diag/program/board_table.h"
#include "setup_diag/ui/text_screen.h"
#include "setup_diag/ui/window.h"

namespace {

constexpr TextBlock<1, 69> kWaitBannerText{{
    {0, 0, "  Please wait while program is testing your LAN adapter !"},
}};
// Its title is never shown: the banner has no frame.
constinit Window waitBanner = MakeWindow(22, 6, 22, 74, WindowStyle{0, 0xAF, 0x3B, 0x07},
                                         " Wait while test", kWaitBannerText);

struct ResultLine {
  const char* format;
  int passIndex;  // into TestResultBytes; the fail count follows it
};

constexpr ResultLine kResultLines[] = {
    {"Reset ------------   %003d       %003d\n", 0},
    {"Register ---------   %003d       %003d\n", 2},
    {"Loopback ---------   %003d       %003d\n", 4},
    {"Cable ------------   %003d       %003d\n", 6},
    {"RamTest ----------   %003d       %003d\n", 8},
};

void LogEepromImage() {
  LogText(kEepromHeader);
  LogText("\n");
  for (int i = 0; i < 16; ++i) {
    if (i == 8) LogText("\n");
    LogFormat("%02X ", currentConfig.image.bytes[i]);
  }
  LogText("\n");
}

TestResultBytes RunBatchOnScreen() {
  FillOnBoardValues();
  OpenWindow(onBoardWindow);
  OpenWindow(waitBanner);
  TestResultBytes results{};
  RunOnboardBatch(adapterContext.ioBase, &results);
  CloseWindow(waitBanner);
  CloseWindow(onBoardWindow);
  return results;
}

void LogResults(const TestResultBytes& results) {
  LogText("                    PASS      FAIL \n");
  for (const ResultLine& line : kResultLines) {
    LogFormat(line.format, results.counts[line.passIndex],
              results.counts[line.passIndex + 1]);
  }
}

[[noreturn]] void EndWithCompletionMessage() {
  RestoreCursor();
  ClearScreen();
  static constexpr char kMessage[] =
      "\nTest complete! Log file(K731LOG) created successfully!\n";
  platform::GetProcess().WriteStandardOutput(kMessage, sizeof kMessage - 1);
  platform::EndProgram(0);
}

}  // namespace

void LogMechanism(uint16_t mechanism) {
  LogEndLine();
  LogStepOpener(1);
  LogFormat("Mechanism = %01X\n", mechanism);
  FlushTestLog();
}

void FinishTestLog() {
  LogEndLine();
  LogStepOpener(2);
  LogFormat("INT = %02X\n", adapterContext.irq);
  LogFormat("IO base = %04X\n", adapterContext.ioBase);
  LogEndLine();

  LogStepOpener(3);
  LogEepromImage();
  LogEndLine();

  LogStepOpener(4);
  LogText(kDiagnosticsHeader);
  LogText("\n");
  LogResults(RunBatchOnScreen());
  LogEndLine();

  // A log that lost any of its data on the way is not a log: Close reports
  // every failed write of the stream, not just the last flush.
  if (!CloseTestLog()) FailTestLog();
  EndWithCompletionMessage();
}
