// Where a headless run's screen dumps go (PARVO_SCREEN): appended, each dump
// in one write, so that a parent and the child it started can share it.
#pragma once
#include <cstdint>
#include <string>

#include "host/screen_shots.h"

namespace host {

class ScreenDumpFile {
 public:
  // An empty path discards the dumps.
  explicit ScreenDumpFile(const std::string& path);
  ~ScreenDumpFile();
  ScreenDumpFile(const ScreenDumpFile&) = delete;
  ScreenDumpFile& operator=(const ScreenDumpFile&) = delete;

  bool Ok() const { return path_.empty() || fd_ >= 0; }
  // Every dump from now on also as a picture; `who` names the program in
  // the message about a picture that cannot be written.
  void AlsoAsPictures(const ScreenShots* shots, const std::string& who) {
    shots_ = shots;
    who_ = who;
  }
  // `monochrome`: the screen is video mode 7's (for the picture).
  void Write(const std::string& name, const uint8_t* cells, bool monochrome);

 private:
  std::string path_;
  int fd_ = -1;
  const ScreenShots* shots_ = nullptr;
  std::string who_;
  bool pictureFailed_ = false;
};

}  // namespace host
