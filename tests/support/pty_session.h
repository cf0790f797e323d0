// A real program in a pseudo-terminal of its own, as a person runs it in a
// terminal: keys typed into it, its output collected, signals sent to it,
// and afterwards what it left: the terminal's modes, what it last told the
// terminal, and any process of its session still alive.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class PtySession {
 public:
  // Starts `binary` with `args` in a new 100 x 30 terminal (TERM
  // xterm-256color) as a shell would: the session belongs to a small shell
  // of the test's, the program is a foreground job of its own. `env` is
  // added to the environment.
  PtySession(const std::string& binary, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env);
  ~PtySession();  // ends whatever of the session is still alive
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t Pid() const { return pid_; }
  // Types bytes as a terminal sends them ("\r" Enter, "\x1b[B" Down ...).
  void Type(const std::string& bytes);
  // Types one key and lets 60 ms pass, so that a lone ESC stays a key.
  void Key(const std::string& bytes);
  // Waits until the text shows in the output since `from` (escape sequences
  // left out); false after the timeout.
  bool WaitForText(const std::string& text, std::chrono::milliseconds timeout,
                   size_t from = 0);
  // The length of the output so far, for WaitForText's `from`.
  size_t OutputSize();
  std::string Output();
  // The output with escape sequences left out.
  std::string PlainOutput(size_t from = 0);

  // Waits for the program to end; false after the timeout. Status as the
  // shell shows it (128 + signal for a signal).
  bool WaitForExit(std::chrono::milliseconds timeout, int* status);

  // The terminal's modes now, and as they were before the program started.
  termios Modes() const;
  const termios& ModesBefore() const { return before_; }
  // Live processes of the terminal's session but the shell (zombies left
  // out): the program and whatever it started.
  std::vector<pid_t> SessionProcesses() const;

 private:
  void Reader();

  int master_ = -1;
  pid_t shell_ = -1;
  pid_t pid_ = -1;
  int statusFd_ = -1;  // the program's wait status, from the shell
  int holdFd_ = -1;    // keeps the shell until the test is done
  std::atomic<bool> stopping_{false};
  termios before_{};
  std::mutex mutex_;
  std::string output_;
  std::thread reader_;
};

// Whether what a program last said to an xterm left it as a shell wants it:
// the main screen (no alternate screen switched on after the last switch
// off) and a visible cursor (no hide after the last show).
bool LeavesTerminalRestored(const std::string& output, std::string* why);

// True when the termios values a shell depends on are the same.
bool SameModes(const termios& a, const termios& b);

// Processes (zombies left out) whose session is `session`.
std::vector<pid_t> ProcessesOfSession(pid_t session);

}  // namespace testing_support
