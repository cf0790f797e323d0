/*
 * Paints a grid of 80 by 25 cells, each a character byte and an attribute byte, in the middle of
 * stdscr. Present keeps the incoming cells in latest_, compares them with shown_ and draws the
 * ones that differ, or the whole grid while shownValid_ is false. Redraw replays latest_ at the
 * terminal's current size, and a terminal that is too small gets a message instead. Drawing
 * reaches the terminal through Update, which also sends the cursor style string after curses' own
 * output. Start has to run first, because it sets the colour depth, the pair limit and the style
 * strings that drawing uses.
 */
#include "host/terminal/terminal_screen.h"

#include <curses.h>
#include <term.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/screen/cp437.h"

namespace host {
namespace {

// Two bytes a cell make 160 bytes a row, so row 3 starts at byte 480.
constexpr int kRowBytes = kScreenColumns * 2;

// DECSCUSR styles: steady block and steady underline.
constexpr int kBlockStyle = 2;
constexpr int kUnderlineStyle = 4;

// tigetstr gives null for a capability the terminal lacks and (char*)-1 for a name that is no
// string capability; both become an empty string, which callers take as "not available".
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

attr_t CursesAttributes(const CellLook& look) {
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.blink) attributes |= A_BLINK;
  if (look.underline) attributes |= A_UNDERLINE;
  if (look.reverse) attributes |= A_REVERSE;
  return attributes;
}

}  // namespace

void TerminalScreen::Start(int outputFd) {
  outputFd_ = outputFd;
  depth_ = ColourDepth::kNone;
  pairLimit_ = 0;
  if (has_colors() && start_color() == OK) {
    // Pair numbers are kept in a short, so the limit stays within its range however many pairs
    // curses offers.
    pairLimit_ = std::min(COLOR_PAIRS, 32767);
    // Pair 0 is the terminal's own colours and is never handed out, so 129 pairs leave 128: 16
    // foregrounds on 8 backgrounds.
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      depth_ = ColourDepth::kSixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 2) {
      depth_ = ColourDepth::kEight;
    }
  }
  nextPair_ = 1;
  // Forgets the pairs handed out before, so that each is set up again with init_pair on first use.
  pairs_.fill(0);
  cursorVisibility_ = -1;
  cursorStyle_ = Capability("Ss");
  cursorStyleReset_ = Capability("Se");
  cursorStyleSet_ = false;
  pendingStyle_.clear();
  Invalidate();
}

void TerminalScreen::Invalidate() {
  shownValid_ = false;
  tooSmallShown_ = false;
  cursorVisibility_ = -1;
  // curses' own idea of what the terminal shows is stale as well.
  clearok(stdscr, TRUE);
}

void TerminalScreen::Redraw() {
  Invalidate();
  werase(stdscr);
  if (havePresented_) {
    // Passes latest_ back into Present, which therefore must not copy it onto itself.
    Present(latest_.data(), latestMonochrome_, latestCursor_);
  } else if (!Fits()) {
    ShowTooSmall();
  } else {
    Update();
  }
}

bool TerminalScreen::Fits() const { return LINES >= kScreenRows && COLS >= kScreenColumns; }

void TerminalScreen::ShowTooSmall() {
  // Repeated calls to Present cost nothing while the message stands; Invalidate clears the flag,
  // so the message is drawn again after a resize.
  if (tooSmallShown_) return;
  werase(stdscr);
  // Cut to the terminal's width. The lower bound of 1 matters because a negative count would mean
  // the whole string.
  mvwaddnstr(stdscr, 0, 0, kTooSmallMessage, std::max(COLS, 1));
  curs_set(0);
  cursorVisibility_ = 0;
  leaveok(stdscr, TRUE);
  tooSmallShown_ = true;
  shownValid_ = false;
  Update();
}

void TerminalScreen::Present(const uint8_t* cells, bool monochrome,
                             const platform::CursorState& cursor) {
  if (cells != latest_.data()) std::memcpy(latest_.data(), cells, kScreenBytes);
  latestMonochrome_ = monochrome;
  latestCursor_ = cursor;
  havePresented_ = true;
  if (!Fits()) {
    ShowTooSmall();
    return;
  }
  if (tooSmallShown_) {
    werase(stdscr);
    tooSmallShown_ = false;
    shownValid_ = false;
  }
  // The same attribute byte looks different in the two modes, so equal bytes no longer mean an
  // equal picture.
  if (monochrome != shownMonochrome_) shownValid_ = false;
  // Spare room is split evenly, with an odd line or column going below or to the right: 30 lines
  // give top_ 2 and leave 3 lines underneath.
  top_ = (LINES - kScreenRows) / 2;
  left_ = (COLS - kScreenColumns) / 2;

  if (!shownValid_ || !sideLineShown_) DrawSideLine();

  for (int row = 0; row < kScreenRows; ++row) {
    const int rowStart = row * kRowBytes;
    // Whole rows are compared first, so an unchanged row costs one memcmp instead of 80 cell
    // checks.
    if (shownValid_ && std::memcmp(&shown_[rowStart], &cells[rowStart], kRowBytes) == 0) continue;
    for (int offset = rowStart; offset < rowStart + kRowBytes; offset += 2) {
      if (shownValid_ && shown_[offset] == cells[offset] && shown_[offset + 1] == cells[offset + 1]) {
        continue;
      }
      // Half the byte offset is the cell's index: offset 162 is cell 81, row 1, column 1.
      DrawCell(offset / 2, cells[offset], cells[offset + 1], monochrome);
    }
  }
  std::memcpy(shown_.data(), cells, kScreenBytes);
  shownMonochrome_ = monochrome;
  shownValid_ = true;

  PlaceCursor(cursor);
  Update();
}

void TerminalScreen::SetNote(const std::string& note) {
  if (note == note_) return;
  note_ = note;
  sideLineShown_ = false;
}

void TerminalScreen::DrawSideLine() {
  const std::string text = note_.empty() ? std::string(kHostKeysHint) : note_;
  const int width = static_cast<int>(text.size());
  int row = -1;
  int column = 0;
  if (top_ + kScreenRows < LINES) {
    // Below the screen, under its right-hand end.
    row = top_ + kScreenRows;
    // Right-aligned with the PC screen: at 100 columns left_ is 10, so the 44-character hint
    // starts at column 46. Text wider than that space starts at column 0 and is cut when drawn.
    column = std::max(0, left_ + kScreenColumns - width);
  } else if (left_ + kScreenColumns + 1 + width <= COLS) {
    // One blank column separates the text from the PC screen. The 44-character hint therefore
    // needs 169 columns: left_ 44, plus 81, plus 44.
    row = top_ + kScreenRows - 1;
    column = left_ + kScreenColumns + 1;
  }
  // Set even when there is no room, so that Present does not try again on each call; a new note or
  // a full draw does.
  sideLineShown_ = true;
  if (row < 0) return;
  // The whole free line, so that a shorter text leaves nothing behind.
  const int from = row == top_ + kScreenRows ? 0 : left_ + kScreenColumns;
  wmove(stdscr, row, from);
  wclrtoeol(stdscr);
  wattrset(stdscr, A_DIM);
  mvwaddnstr(stdscr, row, column, text.c_str(), std::min(width, COLS - column));
  wattrset(stdscr, A_NORMAL);
}

void TerminalScreen::DrawCell(int index, uint8_t character, uint8_t attribute,
                              bool monochrome) {
  const CellLook look = monochrome ? MonochromeLook(attribute) : ColourLook(attribute, depth_);
  const wchar_t text[2] = {
      look.hidden ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(character)), L'\0'};
  // Without colours pair 0 is used, and the look shows through the attributes alone.
  const short pair = depth_ == ColourDepth::kNone ? 0 : PairOf(look.foreground, look.background);
  cchar_t cell;
  setcchar(&cell, text, CursesAttributes(look), pair, nullptr);
  mvwadd_wch(stdscr, top_ + index / kScreenColumns, left_ + index % kScreenColumns, &cell);
}

void TerminalScreen::PlaceCursor(const platform::CursorState& cursor) {
  const CursorLook look = LookOfCursor(cursor.startLine, cursor.endLine);
  const bool onScreen = cursor.row < kScreenRows && cursor.column < kScreenColumns;
  int visibility = 0;
  // curs_set takes 0 for hidden, 1 for normal and 2 for very visible; a block cursor asks for 2
  // and other visible shapes for 1.
  if (onScreen && look != CursorLook::kHidden) visibility = look == CursorLook::kBlock ? 2 : 1;
  if (visibility != cursorVisibility_) {
    // Not every terminal has a distinct block cursor.
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    // Where the terminal can set the cursor's style, the shape shows as well.
    if (visibility != 0 && !cursorStyle_.empty()) {
      const char* style =
          tiparm(cursorStyle_.c_str(), visibility == 2 ? kBlockStyle : kUnderlineStyle);
      if (style != nullptr) {
        // Held back until Update has flushed curses, so that these bytes cannot land in the middle
        // of its output.
        pendingStyle_ = style;
        cursorStyleSet_ = true;
      }
    }
    cursorVisibility_ = visibility;
    // A hidden cursor may stay wherever drawing left it: no moves to send.
    leaveok(stdscr, visibility == 0 ? TRUE : FALSE);
  }
  // Has to be the last move before the refresh, since curses leaves the terminal's cursor where
  // the window's cursor stands.
  if (visibility != 0) wmove(stdscr, top_ + cursor.row, left_ + cursor.column);
}

void TerminalScreen::Update() {
  wnoutrefresh(stdscr);
  doupdate();
  // curses has no call for a string of the terminal's own; its output is
  // all written once doupdate returns, so this one follows it in order.
  if (!pendingStyle_.empty()) SendDirectly(pendingStyle_);
  pendingStyle_.clear();
}

void TerminalScreen::SendDirectly(const std::string& bytes) {
  size_t sent = 0;
  // write may take only part of the bytes, so the loop goes on from where it stopped. An
  // interrupted call is repeated, any other failure drops the rest, and a negative descriptor
  // sends nothing.
  while (outputFd_ >= 0 && sent < bytes.size()) {
    const ssize_t count = write(outputFd_, bytes.data() + sent, bytes.size() - sent);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    sent += static_cast<size_t>(count);
  }
}

void TerminalScreen::LeaveCursorShape() {
  // The reset goes out only if a style was set here, so a cursor that was never changed is left
  // alone.
  if (cursorStyleSet_ && !cursorStyleReset_.empty()) SendDirectly(cursorStyleReset_);
  pendingStyle_.clear();
  cursorStyleSet_ = false;
  cursorVisibility_ = -1;  // set again when drawing goes on
}

// Hands out curses pairs on first use and remembers them by colour combination. When none is left,
// foreground 12 on background 1 (key 193) falls back to foreground 4 on 1 (key 65); if that has no
// pair either, the result is 0.
short TerminalScreen::PairOf(uint8_t foreground, uint8_t background) {
  const int key = (foreground & 0x0F) * 16 + (background & 0x0F);
  if (pairs_[key] != 0) return pairs_[key];
  if (nextPair_ < pairLimit_ && init_pair(nextPair_, foreground, background) == OK) {
    pairs_[key] = nextPair_++;
    return pairs_[key];
  }
  // Out of pairs: the dark variant of the colour if it has one, or the
  // terminal's own colours.
  return pairs_[(foreground & 0x07) * 16 + (background & 0x0F)];
}

}  // namespace host
