// Signal handling for the terminal front end: every way the process can end
// puts the terminal back as the shell had it, and a resize is noticed.
#pragma once
#include <termios.h>

#include <string>

namespace host {

// Installs the handlers. Ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// and crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) restore the
// terminal (`modes` on `fd` and the reset bytes) with async-signal-safe
// calls, then take the course they had before: the handler that was
// installed, or the default action. Signals the process ignores stay
// ignored. SIGWINCH and SIGCONT are recorded and a byte is written to
// `wakeFd`. Install
// before curses starts, so that curses keeps its own handlers out.
void InstallTerminalSignals(int fd, const termios& modes, int wakeFd);
// The bytes that undo what curses sent to the terminal.
void SetTerminalResetBytes(const std::string& bytes);
// While another program has the terminal, ours must not reset it, and the
// keyboard's SIGINT and SIGQUIT are that program's (as a shell's command
// interpreter leaves them to the command it waits for).
void LendTerminal(bool lent);
// Puts back the handlers that were there before.
void RemoveTerminalSignals();
// Ends the process with `signal` (an ending signal taken while a child
// program ran): the terminal as the shell had it, when ours is open (lent
// out or not: the child may have left it in any state), then the signal's
// default action.
[[noreturn]] void EndWithSignal(int signal);

// True once for every resize since the last call.
bool TakeResizeSignal();
// True once after the process was stopped from outside and continued: the
// shell may have changed the terminal's modes and contents meanwhile.
bool TakeContinueSignal();

}  // namespace host
