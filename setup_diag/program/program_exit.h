// The two ways the program ends on its own: QuitProgram (blank screen,
// cursor back) and FatalExit (the same, then a numbered message on standard
// output). The exit status is 0 on every path, and the test log is flushed
// and closed first.
#pragma once
#include <cstdint>

enum FatalErrorCode : uint16_t {
  kFatalIncorrectVideoMode = 1,
  kFatalNoAdapterReserved2 = 2,
  kFatalNoAdapterReserved3 = 3,
  kFatalCannotOpenWindow = 4,
  kFatalCannotCloseWindow = 5,
  kFatalFileOperation = 6,  // carries the C library's error number
  kFatalNoIoBaseSelection = 7,
  kFatalNoIrqSelection = 8,
  kFatalNoBootRomSelection = 9,
  kFatalNoZeroWait = 10,
};

// RestoreCursor; ClearScreen unless no screen has been chosen yet; three BEL
// characters and the code's message on standard output (codes outside 1-10
// print nothing); status 0. errorNumber fills code 6's "%d".
[[noreturn]] void FatalExit(uint16_t code, int errorNumber = 0);

// RestoreCursor, ClearScreen, status 0.
[[noreturn]] void QuitProgram();

// The message FatalExit prints for a code, BEL characters included (empty
// for codes outside 1-10).
const char* FatalMessageFormat(uint16_t code);
