#include "host/terminal/note_fit.h"

namespace host {

std::string FitNote(const std::string& note, size_t width) {
  if (note.size() <= width) return note;
  static constexpr char kCut[] = "...";
  constexpr size_t kCutLength = sizeof kCut - 1;
  if (width <= kCutLength) return note.substr(note.size() - width);
  // The first word and its blank, if a third of the line or less.
  std::string head;
  const size_t blank = note.find(' ');
  if (blank != std::string::npos && blank + 1 <= width / 3) head = note.substr(0, blank + 1);
  const size_t tail = width - head.size() - kCutLength;
  return head + kCut + note.substr(note.size() - tail);
}

}  // namespace host
