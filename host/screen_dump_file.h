// Where a headless run's screen dumps go (PARVO_SCREEN): appended, each dump
// in one write, so that a parent and the child it started can share it.
#pragma once
#include <cstdint>
#include <string>

namespace host {

class ScreenDumpFile {
 public:
  // An empty path discards the dumps.
  explicit ScreenDumpFile(const std::string& path);
  ~ScreenDumpFile();
  ScreenDumpFile(const ScreenDumpFile&) = delete;
  ScreenDumpFile& operator=(const ScreenDumpFile&) = delete;

  bool Ok() const { return path_.empty() || fd_ >= 0; }
  void Write(const std::string& name, const uint8_t* cells);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace host
