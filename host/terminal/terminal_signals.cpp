/*
 * Gives the terminal back when a signal ends the process, and notes resizes and continues for the
 * main program to collect. InstallTerminalSignals fills g_restore and swaps in the handlers,
 * keeping the earlier ones in g_previous; RemoveTerminalSignals puts them back. The ending handler
 * writes the reset bytes, restores the modes and raises the signal again under its earlier
 * handling. g_armed says that the terminal still has to be restored, and g_lent holds that off
 * while another program uses it. The notice handler just sets a flag and writes a wake byte, and
 * the Take functions read and clear the flags.
 */
#include "host/terminal/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace host {
namespace {

// Every signal whose default action ends the process: whichever ends it,
// the terminal is given back first.
const std::vector<int>& RestoringSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> list = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGSEGV, SIGBUS,   SIGFPE,
                             SIGILL,  SIGABRT, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                             SIGXCPU, SIGXFSZ, SIGSYS,    SIGTRAP, SIGPIPE, SIGIO,    SIGPWR,
                             SIGSTKFLT};
    // The real-time signals are added at run time because SIGRTMIN and SIGRTMAX need not be
    // compile-time constants; glibc makes them function calls.
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) list.push_back(s);
    return list;
  }();
  return signals;
}

// What the handlers read. Written only while the signals are blocked, or
// before the handlers are installed.
struct RestoreState {
  int fd = -1;
  termios modes{};
  // A fixed array, because a signal handler must not allocate or touch a string that may be half
  // changed.
  std::array<char, 512> reset{};
  size_t resetLength = 0;
  int wakeFd = -1;
};
RestoreState g_restore;
// 1 while the terminal still has to be restored. Whoever restores it clears this first, so a
// second signal arriving midway does not start over.
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_lent = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
bool g_installed = false;

std::array<struct sigaction, NSIG> g_previous{};
// True while our handler stands in for the one in g_previous, with the signal number as index;
// ignored signals stay false.
std::array<bool, NSIG> g_replaced{};
struct sigaction g_previousWinch{};
struct sigaction g_previousCont{};

// A crash on an overflowing stack needs a stack of its own to restore on.
alignas(16) std::array<char, 64 * 1024> g_alternateStack;

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

void OnRestoringSignal(int signal) {
  // Returns before anything is changed, so the handler stays installed and the process outlives a
  // Ctrl-C meant for the program that has the terminal.
  if (g_lent && (signal == SIGINT || signal == SIGQUIT)) return;
  const int savedErrno = errno;
  if (g_armed && !g_lent) {
    g_armed = 0;
    WriteAll(g_restore.fd, g_restore.reset.data(), g_restore.resetLength);
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
  }
  // Take the course the signal had without us. Raised now it stays blocked
  // until this handler returns; a fault happens again on return.
  sigaction(signal, &g_previous[signal], nullptr);
  g_replaced[signal] = false;
  raise(signal);
  // Matters when the signal's earlier handler returns and the interrupted code goes on to read
  // errno.
  errno = savedErrno;
}

void OnResizeOrContinue(int signal) {
  const int savedErrno = errno;
  if (signal == SIGCONT) {
    // The flag is set before the byte is written, so whoever the byte wakes finds it already set.
    g_continued = 1;
  } else {
    g_resized = 1;
  }
  if (g_restore.wakeFd >= 0) {
    const char byte = 'w';
    // The result is dropped on purpose: the flag already holds the news, and the byte only serves
    // to wake a waiting reader.
    [[maybe_unused]] const ssize_t ignored = write(g_restore.wakeFd, &byte, 1);
  }
  errno = savedErrno;
}

void EnsureAlternateStack() {
  stack_t current{};
  // A stack that is already set up for signal handlers is kept, not replaced.
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  stack_t ours{};
  ours.ss_sp = g_alternateStack.data();
  ours.ss_size = g_alternateStack.size();
  sigaltstack(&ours, nullptr);
}

// Holds back every signal that can be blocked for the length of a scope, so that no handler sees
// g_restore half written. Signals that arrive meanwhile are delivered once the destructor restores
// the earlier mask.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved_);
  }
  ~BlockedSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

void InstallTerminalSignals(int fd, const termios& modes, int wakeFd) {
  BlockedSignals blocked;
  g_restore.fd = fd;
  g_restore.modes = modes;
  g_restore.resetLength = 0;
  g_restore.wakeFd = wakeFd;
  g_armed = 1;
  g_lent = 0;
  // A repeated call only refreshes the state above. Saving the handlers again would record our own
  // as the previous ones, and the handler would then raise into itself.
  if (g_installed) return;
  EnsureAlternateStack();
  for (const int signal : RestoringSignals()) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    // sa_handler is meaningful only without SA_SIGINFO, hence the flag is tested first.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    struct sigaction ours {};
    ours.sa_handler = OnRestoringSignal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_ONSTACK;
    g_previous[signal] = previous;
    g_replaced[signal] = true;
    sigaction(signal, &ours, nullptr);
  }
  struct sigaction notice {};
  notice.sa_handler = OnResizeOrContinue;
  sigemptyset(&notice.sa_mask);
  // Lets restartable system calls resume after a resize instead of failing with EINTR.
  notice.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &notice, &g_previousWinch);
  sigaction(SIGCONT, &notice, &g_previousCont);
  g_installed = true;
}

void SetTerminalResetBytes(const std::string& bytes) {
  BlockedSignals blocked;
  // Anything beyond the array's 512 bytes is cut off.
  const size_t length = std::min(bytes.size(), g_restore.reset.size());
  std::memcpy(g_restore.reset.data(), bytes.data(), length);
  g_restore.resetLength = length;
}

void LendTerminal(bool lent) { g_lent = lent ? 1 : 0; }

void RemoveTerminalSignals() {
  BlockedSignals blocked;
  g_armed = 0;
  if (!g_installed) return;
  for (const int signal : RestoringSignals()) {
    // Passes over signals that were ignored at installation and those the handler has already
    // handed back.
    if (!g_replaced[signal]) continue;
    sigaction(signal, &g_previous[signal], nullptr);
    g_replaced[signal] = false;
  }
  sigaction(SIGWINCH, &g_previousWinch, nullptr);
  sigaction(SIGCONT, &g_previousCont, nullptr);
  g_restore.wakeFd = -1;
  g_installed = false;
}

void EndWithSignal(int signal) {
  sigset_t all;
  sigfillset(&all);
  // Blocks everything for good, so that no other handler can cut in between the restore and the
  // end.
  sigprocmask(SIG_BLOCK, &all, nullptr);
  if (g_armed) {
    g_armed = 0;
    WriteAll(g_restore.fd, g_restore.reset.data(), g_restore.resetLength);
    tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
  }
  struct sigaction course {};
  course.sa_handler = SIG_DFL;
  sigemptyset(&course.sa_mask);
  sigaction(signal, &course, nullptr);
  g_replaced[signal] = false;
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // Only this signal is let through, so the raise below takes effect at once with the default
  // action.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only if the default action did not end the process. It leaves with the shell's
  // convention for signals, 143 for SIGTERM (15).
  _exit(128 + signal);
}

bool TakeResizeSignal() {
  if (!g_resized) return false;
  // Several resizes before a call count as one; a resize after this line sets the flag anew for
  // the next call.
  g_resized = 0;
  return true;
}

bool TakeContinueSignal() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

}  // namespace host
