// Draws the 80 x 25 PC text screen on the current curses screen: centred,
// only the cells that changed since the last time, in one refresh.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "host/terminal/terminal_colours.h"
#include "platform/video.h"

namespace host {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenBytes = kScreenRows * kScreenColumns * 2;

// Shown instead of the PC screen while the terminal is smaller than it.
inline constexpr char kTooSmallMessage[] = "Terminal too small: 80 x 25 needed";
// Shown beside the PC screen when the terminal has room for it: the host's
// own keys, which no DOS program gets.
inline constexpr char kHostKeysHint[] = "Ctrl-] turns the PC off  F12 takes a picture";

class TerminalScreen {
 public:
  // Call once the curses screen is set up: reads what colours it offers.
  // `outputFd` is where curses writes (for the few bytes sent past it).
  void Start(int outputFd);

  void Present(const uint8_t* cells, bool monochrome,
               const platform::CursorState& cursor);
  // The next Present draws every cell (the terminal's contents are unknown,
  // after another program had it or after a resize).
  void Invalidate();
  // Clears the terminal and draws the last presented screen again in full,
  // laid out for the terminal's current size.
  void Redraw();
  // Gives the terminal its own cursor shape back (before curses ends).
  void LeaveCursorShape();
  // Shown in place of the host keys' hint (empty: the hint again) from the
  // next Present on, where the hint would be.
  void SetNote(const std::string& note);

 private:
  void DrawCell(int index, uint8_t character, uint8_t attribute, bool monochrome);
  void PlaceCursor(const platform::CursorState& cursor);
  void Update();
  void SendDirectly(const std::string& bytes);
  short PairOf(uint8_t foreground, uint8_t background);
  bool Fits() const;
  void ShowTooSmall();
  // The hint (or the note) below the PC screen, or else to its right on its
  // bottom row, when the terminal has room there.
  void DrawSideLine();

  ColourDepth depth_ = ColourDepth::kNone;
  int pairLimit_ = 0;
  short nextPair_ = 1;
  std::array<short, 256> pairs_{};  // (foreground * 16 + background) -> pair, 0: none yet

  std::array<uint8_t, kScreenBytes> latest_{};  // what was last presented
  bool latestMonochrome_ = false;
  platform::CursorState latestCursor_{0x20, 0, 0, 0};
  bool havePresented_ = false;

  std::array<uint8_t, kScreenBytes> shown_{};  // what the terminal shows
  bool shownMonochrome_ = false;
  bool shownValid_ = false;
  bool tooSmallShown_ = false;
  int top_ = 0;
  int left_ = 0;
  int cursorVisibility_ = -1;  // as last given to curs_set
  // The terminal's "set cursor style" (DECSCUSR) and "reset it", if it has them.
  std::string cursorStyle_;
  std::string cursorStyleReset_;
  bool cursorStyleSet_ = false;
  std::string pendingStyle_;  // sent once curses has sent its own bytes
  int outputFd_ = -1;
  std::string note_;
  bool sideLineShown_ = false;  // as it is now: the next full draw shows it again
};

}  // namespace host
