// The terminal front end: shows the virtual PC's 80 x 25 text screen and
// turns the terminal's key presses into PC keys.
#pragma once
#include <cstdint>

#include "platform/video.h"

namespace host {

// A PC key as the BIOS keyboard buffer holds it: character (00h for an
// extended key) and scan code.
struct PcKey {
  uint8_t character;
  uint8_t scanCode;
};

class Terminal {
 public:
  // Takes over the terminal (ncurses, wide characters). Installs handlers so
  // that the terminal is restored on every way out, signals and crashes too.
  // Returns false when standard input or output is not a terminal.
  bool Open();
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

  // Waits up to timeoutMs (0: does not wait) for terminal input, decodes it
  // and returns the number of keys stored in keys (at most maxKeys).
  // *powerOff becomes true when the emergency key was pressed.
  int ReadKeys(int timeoutMs, PcKey* keys, int maxKeys, bool* powerOff);

  // The file descriptor to poll for input (standard input).
  int InputDescriptor() const;
};

}  // namespace host
