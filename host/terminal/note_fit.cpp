#include "host/terminal/note_fit.h"

namespace host {

std::string FitNote(const std::string& note, size_t width) {
  if (note.size() <= width) return note;
  static constexpr char kCut[] = "...";
  constexpr size_t kCutLength = sizeof kCut - 1;
  if (width <= kCutLength) return std::string(kCut, width);
  // The first word and its blank, if a third of the line or less.
  std::string head;
  const size_t blank = note.find(' ');
  if (blank != std::string::npos && blank + 1 <= width / 3) head = note.substr(0, blank + 1);
  size_t from = note.size() - (width - head.size() - kCutLength);
  // Never half a character: the end starts on a UTF-8 sequence's first byte.
  while (from < note.size() && (static_cast<unsigned char>(note[from]) & 0xC0) == 0x80) ++from;
  return head + kCut + note.substr(from);
}

}  // namespace host
