// The two ways the program ends on its own: QuitProgram (blank screen,
// cursor back) and FatalExit (the same, then a numbered message on standard
// output). The exit status is 0 on every path, and the test log is flushed
// and closed first.
//
// This file lies under every floor of the program, so what a floor above
// must put right before the end (the test log its file, the text screen its
// cells) reaches it as a hook that floor registers, never as an include.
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

using ExitHook = void (*)();

// The test log's hook, run first: closing may itself fail and end the
// program through FatalExit (code 6), which then does not run it again.
void SetLogExitHook(ExitHook hook);
// The text screen's hook, run after the cursor is back: it clears the
// screen once one has been chosen.
void SetScreenExitHook(ExitHook hook);

// The log's hook; the BIOS's usual underline cursor (0Dh-0Eh); the screen's
// hook (nothing before a screen is chosen); three BEL characters and the
// code's message on standard output (codes outside 1-10 print nothing);
// status 0. errorNumber fills code 6's "%d".
[[noreturn]] void FatalExit(uint16_t code, int errorNumber = 0);

// The same hooks and cursor, status 0.
[[noreturn]] void QuitProgram();

// The message FatalExit prints for a code, BEL characters included (empty
// for codes outside 1-10).
const char* FatalMessageFormat(uint16_t code);
