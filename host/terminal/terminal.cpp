#include "host/terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/terminal/terminal_screen.h"
#include "host/terminal/terminal_signals.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Cancels an escape sequence the terminal may be in the middle of.
constexpr char kCancelSequence = 0x18;

// The terminal that is open, for the exit handler.
Terminal* g_openTerminal = nullptr;
bool g_exitHandlerRegistered = false;

void CloseOpenTerminalAtExit() {
  if (g_openTerminal != nullptr) g_openTerminal->Close();
}

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// What the crash handlers send to undo curses: plain attributes, the cursor
// on the bottom line, visible and in the terminal's own style, out of the
// alternate screen.
std::string ResetBytes() {
  std::string bytes(1, kCancelSequence);
  bytes += Capability("sgr0");
  const std::string move = Capability("cup");
  if (!move.empty()) {
    const char* bottom = tiparm(move.c_str(), LINES > 0 ? LINES - 1 : 0, 0);
    if (bottom != nullptr) bytes += bottom;
  }
  bytes += Capability("cnorm");
  bytes += Capability("Se");
  bytes += Capability("rmcup");
  return bytes;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

int MillisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

struct Terminal::State {
  bool open = false;
  bool suspended = false;
  // Where keys come from and the screen goes: standard input and output, or
  // the controlling terminal opened on its own (ownTty).
  bool found = false;
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  int ownTty = -1;
  std::FILE* ttyFile = nullptr;  // curses' stream on ownTty
  SCREEN* screen = nullptr;
  termios shellModes{};
  std::string savedLocale;
  int wakeRead = -1;
  int wakeWrite = -1;
  int epollFd = -1;
  TerminalScreen view;

  std::vector<uint8_t> input;  // bytes read and not yet decoded
  Clock::time_point lastByte{};
  bool hungUp = false;

  bool Find();
  bool OpenDescriptors();
  void ReleaseDescriptors();
  void UseUtf8Locale();
  void RestoreLocale();
  bool StartCurses();
  void HandleResize(bool force);
  void DrainWake();
  void Wake();
  void ReadAvailable();
  void WaitForInput(int timeoutMs);
  int DecodeInput(PcKey* keys, int maxKeys, bool* powerOff);
};

void Terminal::State::ReleaseDescriptors() {
  for (int* fd : {&epollFd, &wakeRead, &wakeWrite}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void Terminal::State::HandleResize(bool force) {
  if (TakeContinueSignal()) {
    // Stopped and continued: the shell had the terminal meanwhile.
    reset_prog_mode();
    force = true;
  }
  if (!TakeResizeSignal() && !force) return;
  winsize size{};
  if (ioctl(outFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  // A crash puts the cursor on the bottom line, wherever that is now.
  SetTerminalResetBytes(ResetBytes());
  view.Redraw();
}

void Terminal::State::DrainWake() {
  char bytes[64];
  while (read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

void Terminal::State::Wake() {
  const char byte = 'k';
  [[maybe_unused]] const ssize_t ignored = write(wakeWrite, &byte, 1);
}

void Terminal::State::ReadAvailable() {
  for (;;) {
    pollfd ready{inFd, POLLIN, 0};
    const int polled = poll(&ready, 1, 0);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return;
    if (!(ready.revents & POLLIN)) {
      if (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) hungUp = true;
      return;
    }
    uint8_t bytes[256];
    const ssize_t count = read(inFd, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) hungUp = true;
      return;
    }
    input.insert(input.end(), bytes, bytes + count);
    lastByte = Clock::now();
    if (static_cast<size_t>(count) < sizeof bytes) return;
  }
}

void Terminal::State::WaitForInput(int timeoutMs) {
  pollfd ready[2] = {{inFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
  if (poll(ready, 2, timeoutMs) > 0 && (ready[1].revents & POLLIN)) DrainWake();
}

int Terminal::State::DecodeInput(PcKey* keys, int maxKeys, bool* powerOff) {
  const bool moreMayFollow = Clock::now() - lastByte < std::chrono::milliseconds(kEscapeDelayMs);
  size_t used = 0;
  int count = 0;
  while (count < maxKeys && !*powerOff) {
    const DecodedKey decoded = DecodeKey(input.data() + used, input.size() - used, moreMayFollow);
    if (decoded.input == KeyInput::kNeedMore) break;
    used += decoded.consumed;
    if (decoded.input == KeyInput::kKey) keys[count++] = decoded.key;
    if (decoded.input == KeyInput::kPowerOff) *powerOff = true;
  }
  input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(used));
  return count;
}

Terminal::Terminal() : state_(std::make_unique<State>()) {}

Terminal::~Terminal() {
  Close();
  if (state_->ttyFile != nullptr) std::fclose(state_->ttyFile);  // closes ownTty
}

bool Terminal::State::OpenDescriptors() {
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  wakeRead = wake[0];
  wakeWrite = wake[1];
  epollFd = epoll_create1(EPOLL_CLOEXEC);
  bool watching = epollFd >= 0;
  for (const int fd : {inFd, wakeRead}) {
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.fd = fd;
    watching = watching && epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &watch) == 0;
  }
  if (!watching) ReleaseDescriptors();
  return watching;
}

void Terminal::State::UseUtf8Locale() {
  // The glyphs go out as UTF-8; without a UTF-8 locale curses cannot send them.
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  savedLocale = locale != nullptr ? locale : "C";
  std::setlocale(LC_CTYPE, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void Terminal::State::RestoreLocale() { std::setlocale(LC_CTYPE, savedLocale.c_str()); }

bool Terminal::State::StartCurses() {
  std::fflush(stdout);
  // The size always from the terminal itself: LINES and COLUMNS in the
  // environment may be stale, and curses would read them again on Resume.
  use_env(FALSE);
  use_tioctl(TRUE);
  screen = ttyFile != nullptr ? newterm(nullptr, ttyFile, ttyFile)
                              : newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return false;
  set_term(screen);
  raw();  // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q are the DOS program's keys
  noecho();
  nonl();
  // Enter must arrive as CR, whatever the terminal's input translation was.
  termios modes{};
  if (tcgetattr(outFd, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    tcsetattr(outFd, TCSANOW, &modes);
    def_prog_mode();
  }
  return true;
}

bool Terminal::State::Find() {
  if (found) return true;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    inFd = STDIN_FILENO;
    outFd = STDOUT_FILENO;
  } else {
    // Standard input or output goes elsewhere (a file, a pipe): the screen
    // is drawn on the controlling terminal, and standard output stays where
    // the shell sent it.
    ownTty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ownTty < 0) return false;
    ttyFile = fdopen(ownTty, "r+");
    if (ttyFile == nullptr) {
      close(ownTty);
      ownTty = -1;
      return false;
    }
    inFd = ownTty;
    outFd = ownTty;
  }
  found = true;
  return true;
}

bool Terminal::Find() { return state_->Find(); }

bool Terminal::TypeKnown(std::string* problem) {
  State& s = *state_;
  if (!s.Find()) {
    *problem = "there is no terminal";
    return false;
  }
  if (s.open) return true;
  int error = 0;
  if (setupterm(nullptr, s.outFd, &error) != OK) {
    const char* type = std::getenv("TERM");
    *problem = type != nullptr && *type != '\0'
                   ? std::string("the terminal type \"") + type + "\" is not known"
                   : std::string("TERM is not set");
    return false;
  }
  del_curterm(cur_term);
  return true;
}

bool Terminal::IsOpen() const { return state_->open; }

int Terminal::OwnDescriptor() const { return state_->ownTty; }

bool Terminal::Open() {
  State& s = *state_;
  if (s.open) return true;
  if (!s.Find()) return false;
  if (tcgetattr(s.outFd, &s.shellModes) != 0) return false;
  if (!s.OpenDescriptors()) return false;
  s.UseUtf8Locale();
  // Before curses starts, so that it leaves the signals to us.
  InstallTerminalSignals(s.outFd, s.shellModes, s.wakeWrite);
  if (!s.StartCurses()) {
    RemoveTerminalSignals();
    tcsetattr(s.outFd, TCSANOW, &s.shellModes);
    s.ReleaseDescriptors();
    s.RestoreLocale();
    return false;
  }
  s.input.clear();
  s.hungUp = false;
  s.view.Start(s.outFd);
  s.HandleResize(true);
  s.open = true;
  s.suspended = false;
  g_openTerminal = this;
  if (!g_exitHandlerRegistered) {
    g_exitHandlerRegistered = std::atexit(CloseOpenTerminalAtExit) == 0;
  }
  return true;
}

void Terminal::Close() {
  State& s = *state_;
  if (!s.open) return;
  s.open = false;
  if (g_openTerminal == this) g_openTerminal = nullptr;
  if (!s.suspended) {
    s.view.LeaveCursorShape();
    endwin();
  }
  s.suspended = false;
  delscreen(s.screen);
  s.screen = nullptr;
  RemoveTerminalSignals();
  // Exactly the shell's modes, so that what the program printed comes out
  // as it would have without us.
  tcsetattr(s.outFd, TCSADRAIN, &s.shellModes);
  s.ReleaseDescriptors();
  s.RestoreLocale();
}

void Terminal::Suspend() {
  State& s = *state_;
  if (!s.open || s.suspended) return;
  s.view.LeaveCursorShape();
  endwin();
  LendTerminal(true);
  s.suspended = true;
}

void Terminal::Resume() {
  State& s = *state_;
  if (!s.open || !s.suspended) return;
  s.suspended = false;
  LendTerminal(false);
  reset_prog_mode();
  // The other program may have left the terminal at another size.
  s.HandleResize(true);
}

void Terminal::Present(const uint8_t* cells, bool monochrome,
                       const platform::CursorState& cursor) {
  State& s = *state_;
  if (!s.open || s.suspended) return;
  s.HandleResize(false);
  s.view.Present(cells, monochrome, cursor);
}

void Terminal::Bell() {
  State& s = *state_;
  if (s.open && !s.suspended) beep();
}

void Terminal::Note(const std::string& text) { state_->view.SetNote(text); }

void Terminal::Invalidate() {
  State& s = *state_;
  if (s.open) s.view.Invalidate();
}

int Terminal::ReadKeys(int timeoutMs, PcKey* keys, int maxKeys, bool* powerOff) {
  State& s = *state_;
  bool stop = false;
  int count = 0;
  if (s.open && !s.suspended) {
    // Drained before the resize is looked at, so that a resize signalled in
    // between still leaves the descriptor readable.
    s.DrainWake();
    s.HandleResize(false);
    const bool forever = timeoutMs < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
      s.ReadAvailable();
      count += s.DecodeInput(keys + count, maxKeys - count, &stop);
      if (s.hungUp && s.input.empty()) stop = true;
      if (stop || count == maxKeys) break;
      // What is left is the start of a sequence: wait for its rest, however
      // short the caller's timeout, so that it is never left lying here.
      const bool partial = !s.input.empty();
      if (partial) {
        s.WaitForInput(MillisecondsUntil(s.lastByte + std::chrono::milliseconds(kEscapeDelayMs)));
      } else if (count > 0 || (!forever && Clock::now() >= deadline)) {
        break;
      } else {
        s.WaitForInput(forever ? -1 : MillisecondsUntil(deadline));
      }
      s.HandleResize(false);
    }
    // Keys beyond maxKeys wait here; keep the descriptor readable for them.
    if (!s.input.empty()) s.Wake();
  } else if (s.open && timeoutMs > 0) {
    // Another program has the terminal: nothing to read, but the caller
    // asked to wait, not to spin.
    poll(nullptr, 0, timeoutMs);
  }
  if (powerOff != nullptr) *powerOff = stop;
  return count;
}

int Terminal::InputDescriptor() const {
  const State& s = *state_;
  return s.open ? s.epollFd : s.inFd;
}

}  // namespace host
