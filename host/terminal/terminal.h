// The terminal front end: shows the virtual PC's 80 x 25 text screen and
// turns the terminal's key presses into PC keys.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/terminal/terminal_keys.h"
#include "platform/video.h"

namespace host {

class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Finds the terminal to use: standard input and output when both are a
  // terminal, else the process's controlling terminal (/dev/tty), so that a
  // run whose standard output is redirected or piped still shows its screen
  // there. False when the process has no terminal at all (started from cron,
  // a service, a CI job). Nothing is sent to the terminal.
  bool Find();
  // Whether curses knows the terminal's type (TERM), checked before the
  // program runs; false with a one-line *problem. Sends nothing.
  bool TypeKnown(std::string* problem);
  // Takes over the terminal Find chose (ncurses, wide characters). Installs
  // handlers so that the terminal is restored on every way out, signals and
  // crashes too. Returns false when there is no terminal.
  bool Open();
  bool IsOpen() const;
  // The controlling terminal's descriptor when Find opened it on its own
  // (standard input or output is not the terminal), else -1.
  int OwnDescriptor() const;
  // Restores the terminal. Safe to call twice.
  void Close();
  // Hands the terminal to another program (an editor, a child) and back.
  void Suspend();
  void Resume();

  // Shows the screen: 4000 bytes of cells; monochrome for video mode 7.
  // Only cells that changed since the last call are sent.
  void Present(const uint8_t* cells, bool monochrome,
               const platform::CursorState& cursor);
  // Forces the next Present to redraw everything (after Resume).
  void Invalidate();
  // Sounds the terminal's bell (or flashes it where it has none).
  void Bell();
  // A line for the user beside the PC screen, in place of the host keys'
  // hint, from the next Present on (empty: the hint again).
  void Note(const std::string& text);

  // Waits up to timeoutMs (0: does not wait; negative: until a key comes)
  // for terminal input, decodes it and returns the number of keys stored in
  // keys (at most maxKeys). *powerOff is set: true when the emergency key
  // (Ctrl-]) was pressed or the terminal has gone away. Keys pressed after
  // the emergency key are kept for a later call.
  int ReadKeys(int timeoutMs, PcKey* keys, int maxKeys, bool* powerOff);

  // The file descriptor to poll for input: it becomes readable when a key
  // may be there (standard input has bytes, input is left over from the last
  // ReadKeys) and when the terminal was resized; ReadKeys then handles it.
  // Standard input while the terminal is not open.
  int InputDescriptor() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace host
