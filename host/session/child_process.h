// Starting a host program from a run (our own child program on the same
// virtual PC, or the user's editor) and waiting for it, so that nothing we
// started outlives us and nothing of ours leaks into it.
//
// While the program runs, the signals that end a process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) are taken synchronously: one that should end us is first
// passed on to the program, which then has the terminal and puts it back
// itself; once it has ended (or, refusing to, been ended: SIGTERM after 2 s,
// SIGKILL after 5 s) we end with the same signal, the terminal given back.
// SIGINT and SIGQUIT typed on the terminal while it is lent to the program
// are the program's alone, as a shell leaves them to the command it runs.
#pragma once
#include <string>
#include <vector>

namespace host {

struct ChildRequest {
  std::string file;                     // the program, a path or (searchPath) a name
  std::vector<std::string> arguments;   // argv, argv[0] included
  std::vector<std::string> environment; // "NAME=value" added to ours
  bool searchPath = false;
  // The one descriptor beyond 0-2 that the program inherits (the state lock
  // handed to our own child), or -1: every other descriptor is closed.
  int keepDescriptor = -1;
  // The terminal is lent to the program: keyboard SIGINT and SIGQUIT are its.
  bool terminalLent = false;
  // Not -1: the program's standard input and output are this terminal, not
  // the descriptors the shell gave us (which may be a file or a pipe).
  int terminalFd = -1;
};

// Runs the program and waits for it. Its exit status, 128 + the signal that
// ended it, or -1 when it could not be started; *endedBy (if given) is the
// signal that ended it, else 0. Does not return when a signal ended this
// process meanwhile.
int RunChildProgram(const ChildRequest& request, int* endedBy = nullptr);

}  // namespace host
