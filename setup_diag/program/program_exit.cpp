/*
 * Ends the program, with or without an error message. Both exits close the test log, restore the
 * cursor and clear the screen before EndProgram, and a shared flag keeps the log from being closed
 * twice.
 */
#include "setup_diag/program/program_exit.h"

#include <cstdio>

#include "platform/helpers.h"
#include "platform/platform.h"
#include "setup_diag/diag/test_log.h"
#include "setup_diag/ui/text_screen.h"

namespace {

void WriteOut(const char* text, size_t length) {
  platform::GetProcess().WriteStandardOutput(text, length);
}

// Closing the log may itself fail and end the program through FatalExit
// (code 6); that nested end must not try to close the log a second time.
bool logClosing = false;

void CloseLogOnce() {
  if (logClosing) return;
  // Set before the call, so a FatalExit from inside the close finds it set and goes on to its
  // message.
  logClosing = true;
  CloseTestLogAtExit();
}

}  // namespace

const char* FatalMessageFormat(uint16_t code) {
  switch (code) {
    case 1: return "\a\a\a incorrect video mode  !";
    case 2:
    case 3: return "\a\a\a No LAN adapter Found !";
    case 4: return "\a\a\a Cannot Opend Window !";
    case 5: return "\a\a\a Cannot Close a non-active window !";
    case 6: return "\a\a\a File operation error ! %d";
    case 7: return "\a\a\a No IOBASE selection available !";
    case 8: return "\a\a\a No IRQ selection available !";
    case 9: return "\a\a\a No Boot Rom selection available !";
    case 10: return "\a\a\a Zero Wait operation not available !";
    default: return "";
  }
}

void FatalExit(uint16_t code, int errorNumber) {
  CloseLogOnce();
  RestoreCursor();
  // A fatal error can come before a screen is chosen, as with a wrong video mode; there is nothing
  // to clear then.
  if (TextScreenChosen()) ClearScreen();
  char message[80];
  int length = 0;
  // Only code 6 has a "%d": error number 28 ends the message in "! 28". An unknown code gives
  // length 0 and writes nothing.
  if (code == kFatalFileOperation) {
    length = std::snprintf(message, sizeof message, FatalMessageFormat(code), errorNumber);
  } else {
    length = std::snprintf(message, sizeof message, "%s", FatalMessageFormat(code));
  }
  if (length > 0) WriteOut(message, static_cast<size_t>(length));
  platform::EndProgram(0);
}

void QuitProgram() {
  CloseLogOnce();
  RestoreCursor();
  ClearScreen();
  platform::EndProgram(0);
}
