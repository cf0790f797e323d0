// Writes the keys of a terminal run as a key script (PARVO_RECORD), so that
// PARVO_KEYS can replay the run headless: keys by their script names, typed
// text as quoted strings, a wait: before a key the program was ready for a
// fifth of a second or more, and Ctrl-] for the emergency key.
#pragma once
#include <string>

#include "host/terminal/terminal_keys.h"
#include "virtual_pc/core/clock.h"

namespace host {

// Pauses shorter than this are not written: the keys of a run typed at a
// person's pace follow each other as fast as the program takes them.
inline constexpr vpc::Nanoseconds kShortestRecordedPause = 200 * vpc::kMillisecond;

// "wait:1.3" for a pause of 1.26 s: tenths, rounded to the nearest.
std::string WaitToken(vpc::Nanoseconds pause);

class KeyRecorder {
 public:
  KeyRecorder() = default;
  ~KeyRecorder();
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;

  // Starts a recording in `path` (replacing the file), or, for a program
  // that another started on the same PC, goes on with the parent's recording
  // at its end. False with *problem set when the file cannot be opened.
  bool Open(const std::string& path, bool append, std::string* problem);
  bool IsOpen() const { return fd_ >= 0; }

  // A comment line ("# " and the text).
  void Comment(const std::string& text);
  // A key the program gets; `pause` is how long the program had been ready
  // for a key (it had taken the one before) when this one came.
  void Key(PcKey key, vpc::Nanoseconds pause);
  // The emergency key.
  void PowerOff(vpc::Nanoseconds pause);
  // Writes out typed text still held back and ends the line, before another
  // program appends to the same file and at the end of the run.
  void Flush();
  // Flushes and closes; false when anything could not be written.
  bool Close();

 private:
  void Token(const std::string& token);
  void EndText();
  void Write(const std::string& bytes);

  int fd_ = -1;
  bool failed_ = false;
  std::string text_;          // typed characters not yet written, as UTF-8
  size_t lineLength_ = 0;
};

}  // namespace host
