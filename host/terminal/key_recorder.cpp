#include "host/terminal/key_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/screen/cp437.h"
#include "host/scripted/key_script.h"
#include "virtual_pc/description/printable_text.h"
#include "virtual_pc/files/fresh_file.h"

namespace host {
namespace {

// Lines of a recording stay short enough to read; a line also ends after
// Enter and Esc, where a person's step through the screens usually ends.
constexpr size_t kLineWidth = 72;

}  // namespace

std::string WaitToken(vpc::Nanoseconds pause) {
  const unsigned long long tenths = (pause + 50 * vpc::kMillisecond) / (100 * vpc::kMillisecond);
  char token[32];
  std::snprintf(token, sizeof token, "wait:%llu.%llu", tenths / 10, tenths % 10);
  return token;
}

KeyRecorder::~KeyRecorder() { Close(); }

bool KeyRecorder::Open(const std::string& path, bool append, std::string* problem) {
  Close();
  failed_ = false;
  lineLength_ = 0;
  text_.clear();
  if (append) {
    // A program started by another goes on with its parent's file: a plain
    // file only, never through a link.
    fd_ = vpc::OpenPlainFileToAppend(path, problem);
    return fd_ >= 0;
  }
  // Made afresh and renamed into place at once, then written as the keys
  // come: nothing is written through a link, FIFO or device left there.
  fd_ = vpc::MakeFileInPlace(path, problem);
  if (fd_ < 0) return false;
  // Whatever is written from here on goes to the end, so that a child
  // program's keys land after its parent's.
  fcntl(fd_, F_SETFL, O_APPEND);
  return true;
}

void KeyRecorder::Write(const std::string& bytes) {
  if (fd_ < 0) return;
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t done = write(fd_, data, left);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      failed_ = true;
      return;
    }
    data += done;
    left -= static_cast<size_t>(done);
  }
}

void KeyRecorder::Comment(const std::string& text) {
  Flush();
  // The text may hold anything (a command line, a file name): escaped, it
  // stays one comment line and never becomes keys of the recording.
  Write("# " + vpc::PrintableText(text) + "\n");
}

void KeyRecorder::Token(const std::string& token) {
  if (lineLength_ > 0 && lineLength_ + 1 + token.size() > kLineWidth) {
    Write("\n");
    lineLength_ = 0;
  }
  Write((lineLength_ > 0 ? " " : "") + token);
  lineLength_ += (lineLength_ > 0 ? 1 : 0) + token.size();
}

void KeyRecorder::EndText() {
  if (text_.empty()) return;
  // A lone blank reads better by its name.
  Token(text_ == " " ? std::string("Space") : "\"" + text_ + "\"");
  text_.clear();
}

void KeyRecorder::Key(PcKey key, vpc::Nanoseconds pause) {
  if (fd_ < 0) return;
  if (pause >= kShortestRecordedPause) {
    EndText();
    Token(WaitToken(pause));
  }
  if (TypedByString(key.character, key.scanCode)) {
    if (key.character == '"' || key.character == '\\') text_ += '\\';
    text_ += Cp437ToUtf8(key.character);
    return;
  }
  EndText();
  const std::string token = KeyToken(key.character, key.scanCode);
  Token(token);
  if (token == "Enter" || token == "Esc") {
    Write("\n");
    lineLength_ = 0;
  }
}

void KeyRecorder::PowerOff(vpc::Nanoseconds pause) {
  if (fd_ < 0) return;
  EndText();
  if (pause >= kShortestRecordedPause) Token(WaitToken(pause));
  Token("Ctrl-]");
}

void KeyRecorder::Flush() {
  if (fd_ < 0) return;
  EndText();
  if (lineLength_ > 0) Write("\n");
  lineLength_ = 0;
}

bool KeyRecorder::Close() {
  if (fd_ < 0) return !failed_;
  Flush();
  if (close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

}  // namespace host
