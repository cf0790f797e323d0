#include "host/session/child_process.h"

#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "host/terminal/terminal_signals.h"

namespace host {
namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// A program that has not ended this long after the signal was passed on is
// asked with SIGTERM, then ended with SIGKILL.
constexpr long kTermAfterMs = 2000;
constexpr long kKillAfterMs = 5000;

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

bool Ignored(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
}

// Closes descriptors first..last (close_range, or one by one on kernels
// before 5.9).
void CloseRange(unsigned first, unsigned last) {
  if (first > last) return;
  if (syscall(SYS_close_range, first, last, 0U) == 0) return;
  const long open = sysconf(_SC_OPEN_MAX);
  const unsigned top = open > 0 && static_cast<unsigned long>(open) <= last ? static_cast<unsigned>(open - 1) : last;
  for (unsigned fd = first; fd <= top && fd < 65536; ++fd) close(static_cast<int>(fd));
}

// Every descriptor above 2 but `keep` closed, in the child just before exec.
void CloseInheritedDescriptors(int keep) {
  if (keep >= 3) {
    CloseRange(3, static_cast<unsigned>(keep - 1));
    CloseRange(static_cast<unsigned>(keep + 1), UINT_MAX);
    // The lock is opened close-on-exec; this one copy is meant to pass.
    fcntl(keep, F_SETFD, 0);
  } else {
    CloseRange(3, UINT_MAX);
  }
}

// Our environment with the request's variables added (replacing any of the
// same name), made before the fork so that the child only has to exec.
std::vector<std::string> EnvironmentFor(const ChildRequest& request) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& added : request.environment) {
      replaced = replaced || added.substr(0, added.find('=')) == name;
    }
    if (!replaced) entries.push_back(entry);
  }
  entries.insert(entries.end(), request.environment.begin(), request.environment.end());
  return entries;
}

[[noreturn]] void StartInChild(const ChildRequest& request, char* const* argv, char* const* envp,
                               const sigset_t& originalMask, pid_t parent) {
  // Ends with us: killed parents (SIGKILL leaves no time to pass anything
  // on) must not leave a program behind that holds the virtual PC.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  sigprocmask(SIG_SETMASK, &originalMask, nullptr);
  if (request.terminalFd >= 0) {
    dup2(request.terminalFd, STDIN_FILENO);
    dup2(request.terminalFd, STDOUT_FILENO);
  }
  CloseInheritedDescriptors(request.keepDescriptor);
  if (request.searchPath) {
    execvpe(request.file.c_str(), argv, envp);
  } else {
    execve(request.file.c_str(), argv, envp);
  }
  _exit(127);
}

}  // namespace

int RunChildProgram(const ChildRequest& request, int* endedBy) {
  if (endedBy != nullptr) *endedBy = 0;
  sigset_t waitFor;
  sigemptyset(&waitFor);
  sigaddset(&waitFor, SIGCHLD);
  for (const int signal : kEndingSignals) {
    if (!Ignored(signal)) sigaddset(&waitFor, signal);
  }
  std::vector<std::string> environment = EnvironmentFor(request);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = request.arguments;
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Blocked from before the fork, so that no signal can end us between the
  // fork and the wait with the program left running.
  sigset_t originalMask;
  sigprocmask(SIG_BLOCK, &waitFor, &originalMask);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    sigprocmask(SIG_SETMASK, &originalMask, nullptr);
    return -1;
  }
  if (pid == 0) StartInChild(request, argv.data(), envp.data(), originalMask, parent);

  int ending = 0;  // the signal that ends us once the program has ended
  long endingSince = 0;
  bool termSent = false;
  bool killSent = false;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    long timeoutMs = 1000;  // a second look now and then, whatever comes
    if (ending != 0) {
      const long waited = NowMs() - endingSince;
      if (waited >= kKillAfterMs && !killSent) {
        kill(pid, SIGKILL);
        killSent = true;
      } else if (waited >= kTermAfterMs && !termSent) {
        kill(pid, SIGTERM);
        termSent = true;
      }
      timeoutMs = (termSent ? kKillAfterMs : kTermAfterMs) - waited;
      if (timeoutMs < 1 || killSent) timeoutMs = 50;
    }
    const timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    siginfo_t info{};
    const int signal = sigtimedwait(&waitFor, &info, &timeout);
    if (signal <= 0 || signal == SIGCHLD) continue;
    // Typed on the terminal the program has: the program's business.
    const bool fromKeyboard = info.si_code == SI_KERNEL;
    if (request.terminalLent && fromKeyboard && (signal == SIGINT || signal == SIGQUIT)) continue;
    if (ending == 0) {
      ending = signal;
      endingSince = NowMs();
      termSent = signal == SIGTERM;
    }
    kill(pid, signal);
  }
  sigprocmask(SIG_SETMASK, &originalMask, nullptr);
  if (ending != 0) EndWithSignal(ending);
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    if (endedBy != nullptr) *endedBy = WTERMSIG(status);
    return 128 + WTERMSIG(status);
  }
  return -1;
}

}  // namespace host
