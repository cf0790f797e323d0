/*
 * Starts a program in a pseudo-terminal through two forks: the first child leads the session and
 * stands in for a shell, and its own child becomes the foreground job that executes the binary.
 * Three pipes tie the test to that shell, one for the job's pid, one for its raw wait status and
 * one that keeps the shell waiting until the test closes its end. A reader thread drains the
 * master into output_ under mutex_, and the text searches work on copies of it. The free functions
 * at the end find a session's processes in /proc and judge the state a terminal was left in.
 */
#include "tests/support/pty_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

PtySession::PtySession(const std::string& binary, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env) {
  // Everything the child needs is made before the fork: other threads of
  // the test may hold the allocator's lock at that moment.
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const size_t equals = entry.find('=');
    // Splits at the first '=', so a value may hold more of them: "A=b=c" gives A the value "b=c".
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  // Erased before `env` is applied, so values inherited from the test's environment are dropped
  // while a caller can still pass its own.
  variables.erase("PARVO_KEYS");
  variables.erase("PARVO_SCREEN");
  variables["TERM"] = "xterm-256color";
  for (const auto& [k, v] : env) variables[k] = v;
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : variables) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers reach into envStrings, which must not grow or change from here until the exec.
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{binary};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
  tcgetattr(slave, &before_);
  int pidPipe[2];
  int statusPipe[2];
  int holdPipe[2];
  // Close-on-exec keeps the pipe ends out of the program, which would otherwise inherit what its
  // shell still has open.
  if (pipe2(pidPipe, O_CLOEXEC) != 0 || pipe2(statusPipe, O_CLOEXEC) != 0 ||
      pipe2(holdPipe, O_CLOEXEC) != 0) {
    return;
  }
  shell_ = fork();
  if (shell_ == 0) {
    // The shell: leader of the terminal's session, the program a job of
    // its own in the foreground, as an interactive shell runs a command.
    close(master_);
    close(pidPipe[0]);
    close(statusPipe[0]);
    // With its own copy of the write end open, the shell would never see end of file on holdPipe
    // and never leave its last loop.
    close(holdPipe[1]);
    login_tty(slave);
    // As a terminal's own shell starts, whatever the test was started
    // with: a suite run as a background job has SIGINT and SIGQUIT
    // ignored, and a program started with them ignored keeps them so.
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Once the job has the foreground, the shell is a background group, and its later tcsetpgrp
    // would stop it with SIGTTOU.
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      // Parent and child both set the group and the foreground, so it is done whichever of them
      // runs first.
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      // An ignored signal stays ignored across exec, so the shell's setting is undone for the
      // program.
      signal(SIGTTOU, SIG_DFL);
      execve(binary.c_str(), argv.data(), envp.data());
      // Reached only when execve fails. 127 is what shells report for a command not found, and
      // _exit skips the exit handlers copied from the test.
      _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    [[maybe_unused]] ssize_t ignored = write(pidPipe[1], &job, sizeof job);
    int raw = 0;
    while (waitpid(job, &raw, 0) < 0 && errno == EINTR) {
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    ignored = write(statusPipe[1], &raw, sizeof raw);
    // Stays until the test is done with the terminal.
    char byte = 0;
    while (read(holdPipe[0], &byte, 1) != 0) {
    }
    _exit(0);
  }
  // While the test held a slave descriptor, the reader would never get the EIO that ends it.
  close(slave);
  close(pidPipe[1]);
  close(statusPipe[1]);
  close(holdPipe[0]);
  statusFd_ = statusPipe[0];
  holdFd_ = holdPipe[1];
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Blocks until the shell has sent the job's pid. If the shell dies first, the closed write end
  // gives a short read and pid_ becomes -1.
  if (read(pidPipe[0], &pid_, sizeof pid_) != sizeof pid_) pid_ = -1;
  close(pidPipe[0]);
  reader_ = std::thread([this] { Reader(); });
}

PtySession::~PtySession() {
  // The order matters: killing the job ends the shell's waitpid, closing holdFd_ then ends its
  // last read, and only after that can the waitpid here return.
  for (pid_t p : SessionProcesses()) kill(p, SIGKILL);
  if (holdFd_ >= 0) close(holdFd_);
  if (shell_ > 0) {
    int status = 0;
    waitpid(shell_, &status, 0);
  }
  if (statusFd_ >= 0) close(statusFd_);
  // The reader notices this within its 100 ms poll. master_ is closed after the join, so the
  // thread never uses a closed descriptor.
  stopping_ = true;
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) close(master_);
}

void PtySession::Reader() {
  const int fd = master_;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 100);
    if (ready < 0 && errno == EINTR) continue;
    if (stopping_) return;
    if (ready == 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // EIO: every slave descriptor is closed
    std::lock_guard<std::mutex> lock(mutex_);
    output_.append(buffer, static_cast<size_t>(got));
  }
}

// Repeats after partial writes until all bytes are out. A failed write ends it silently, with the
// rest untyped.
void PtySession::Type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void PtySession::Key(const std::string& bytes) {
  Type(bytes);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

size_t PtySession::OutputSize() {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_.size();
}

std::string PtySession::Output() {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_;
}

namespace {

// Escape sequences left out: CSI (ESC [ ... final byte), OSC (ESC ] ... BEL
// or ST), and two-byte ones (ESC ( B, ESC =, ...).
std::string WithoutEscapes(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\x1B') {
      if (c >= 0x20 || c == '\n') plain += c;
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char kind = text[++i];
    if (kind == '[') {
      while (i + 1 < text.size() && !(text[i + 1] >= 0x40 && text[i + 1] <= 0x7E)) ++i;
      // Steps onto the final byte, and the loop's own ++i passes it: in ESC [ 3 1 m X, i stops at
      // 1 + 2 = 3, moves to the m at 4, and X comes next.
      ++i;
    } else if (kind == ']') {
      while (i + 1 < text.size() && text[i + 1] != '\a' && text[i + 1] != '\x1B') ++i;
      ++i;
    } else if (kind == '(' || kind == ')' || kind == '#') {
      ++i;
    }
  }
  return plain;
}

}  // namespace

std::string PtySession::PlainOutput(size_t from) {
  const std::string all = Output();
  // `from` counts raw bytes, escapes included, as OutputSize does. The check matters because
  // substr throws for a start beyond the end.
  return WithoutEscapes(from < all.size() ? all.substr(from) : std::string());
}

bool PtySession::WaitForText(const std::string& text, std::chrono::milliseconds timeout,
                             size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Looks before checking the clock, so even a zero timeout gets one search.
    if (PlainOutput(from).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool PtySession::WaitForExit(std::chrono::milliseconds timeout, int* status) {
  pollfd p{statusFd_, POLLIN, 0};
  if (statusFd_ < 0 || poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
  int raw = 0;
  // Takes the status out of the pipe, so just one call can return true. An exit with 3 gives 3,
  // and a death by SIGINT (2) gives 128 + 2 = 130.
  if (read(statusFd_, &raw, sizeof raw) != sizeof raw) return false;
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  // What it wrote last is read before anyone looks at it.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  return true;
}

termios PtySession::Modes() const {
  termios modes{};
  tcgetattr(master_, &modes);
  return modes;
}

std::vector<pid_t> PtySession::SessionProcesses() const {
  std::vector<pid_t> found;
  if (shell_ <= 0) return found;
  for (pid_t p : ProcessesOfSession(shell_)) {
    if (p != shell_) found.push_back(p);
  }
  return found;
}

std::vector<pid_t> ProcessesOfSession(pid_t session) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    // atoi gives 0 for names that are not numbers, such as "self", and those are skipped.
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    // A process may end between the listing and this read.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp session ...; comm may hold blanks.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // Searching from the right copes with a ')' inside comm, and + 2 skips that parenthesis and
    // the blank after it.
    std::istringstream fields(line.substr(close + 2));
    char state = 0;
    long ppid = 0, pgrp = 0, sid = 0;
    fields >> state >> ppid >> pgrp >> sid;
    if (sid == session && state != 'Z' && state != 'X') found.push_back(pid);
  }
  closedir(proc);
  return found;
}

bool LeavesTerminalRestored(const std::string& output, std::string* why) {
  // Only the last switch each way counts: on at 10 and off at 50 passes, another on at 60 fails.
  // Output that never switched it on passes too.
  const size_t alternateOn = output.rfind("\x1B[?1049h");
  const size_t alternateOff = output.rfind("\x1B[?1049l");
  if (alternateOn != std::string::npos &&
      (alternateOff == std::string::npos || alternateOff < alternateOn)) {
    *why = "the alternate screen is left on";
    return false;
  }
  const size_t hidden = output.rfind("\x1B[?25l");
  const size_t shown = output.rfind("\x1B[?25h");
  if (hidden != std::string::npos && (shown == std::string::npos || shown < hidden)) {
    *why = "the cursor is left hidden";
    return false;
  }
  return true;
}

bool SameModes(const termios& a, const termios& b) {
  // Of the control characters only VMIN, VTIME and VINTR are compared, so a change to another one
  // goes unnoticed.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME] &&
         a.c_cc[VINTR] == b.c_cc[VINTR];
}

}  // namespace testing_support
