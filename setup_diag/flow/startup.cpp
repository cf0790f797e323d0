/*
 * Brings the program from its command line to board discovery. ParvolinMain sets the run flags
 * first, because the log, the desktop, the intro and later the menus depend on them. It then
 * accepts the video mode and chooses the text screen before any window is opened.
 */
#include "setup_diag/flow/startup.h"

#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/diag/test_log.h"
#include "setup_diag/flow/discovery.h"
#include "setup_diag/flow/program_entry.h"
#include "setup_diag/program/program_exit.h"
#include "setup_diag/program/run_flags.h"
#include "setup_diag/ui/hotkey_bars.h"
#include "setup_diag/ui/message_box.h"

namespace {

constexpr TextBlock<1, 74> kTitleBarText(1, 3, {
    {1, 7, "Parvolin ---- LAN Adapter SetUp And Diagnostics Version V2.50, 1998"},
});

constexpr TextBlock<7, 58> kNonPciText{{
    {1, 2, "This is a PCI version Parv. It doesn't support NON-PCI"},
    {2, 2, "system !!!"},
}};
constinit Window nonPciMessage =
    MakeWindow(7, 10, 13, 67, kWarningStyle, " Fatal Error ", kNonPciText);

bool AcceptedVideoMode(uint8_t mode) { return mode == 2 || mode == 3 || mode == 7; }

// Runs before a text screen is chosen, so it writes straight to standard output. The length leaves
// out the terminating zero.
[[noreturn]] void EndLogNotCreated() {
  static constexpr char kMessage[] = "\a\a\a Can't open log file !";
  platform::GetProcess().WriteStandardOutput(kMessage, sizeof kMessage - 1);
  platform::EndProgram(0);
}

}  // namespace

constinit Window TitleBar =
    MakeWindow(1, 3, 1, 76, WindowStyle{0, 0x1E, 0x1E, 0x07}, "", kTitleBarText);

int ParvolinMain(int argc, char** argv) {
  MaskIrq15();
  const uint16_t selector = ParseCommandLine(argc, argv);
  if (selector == kInstallerRun) InstallerMode = 1;
  if (selector == kTestAndLogRun) {
    TestAndLogMode = 1;
    if (!BeginTestLog()) EndLogNotCreated();
  }

  const uint8_t mode = platform::GetVideo().GetVideoMode();
  // FatalExit comes before ChooseTextScreen here, so it prints its message without clearing the
  // screen.
  if (!AcceptedVideoMode(mode)) FatalExit(kFatalIncorrectVideoMode);
  ChooseTextScreen(mode);

  PciMechanism = DetectPciBios();
  HideCursor();
  if (InstallerMode == 0) {
    PaintDesktop();
    OpenWindow(TitleBar);
    // A test-and-log run gets the desktop and title bar but skips the intro, which would wait for
    // a key.
    if (TestAndLogMode == 0) ShowIntroScreen();
  }
  // Logged before the branch, so the log also records a result that ends the program.
  if (TestAndLogMode == 1) LogMechanism(PciMechanism);

  if (PciMechanism == kPciMechanism1 || PciMechanism == kPciMechanism2Only) {
    DiscoverBoards();
  } else {
    ShowMessageWithBar(nonPciMessage, ExitBar);
    QuitProgram();
  }
  // The main menu of the only board was left.
  QuitProgram();
}
