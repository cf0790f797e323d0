// Where a headless run's screen dumps go (PARVO_SCREEN). A run starts the
// file afresh, so that a script run again on the same file shows only its
// own screens; a child program started through the command interpreter
// appends to its parent's file, each dump in one write.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/screen/screen_shots.h"

namespace host {

class ScreenDumpFile {
 public:
  // An empty path discards the dumps. `fresh`: the file made afresh (the
  // run's own program; never through a link, FIFO or device there), else
  // appended to (a child of the run; a plain file only). `who` names the
  // program in the one message about dumps that cannot be written (a full
  // disk); the run goes on, as for a recording that cannot be written.
  explicit ScreenDumpFile(const std::string& path, bool fresh = false,
                          const std::string& who = "");
  ~ScreenDumpFile();
  ScreenDumpFile(const ScreenDumpFile&) = delete;
  ScreenDumpFile& operator=(const ScreenDumpFile&) = delete;

  bool Ok() const { return path_.empty() || fd_ >= 0; }
  // Why the file could not be opened (one line naming it).
  const std::string& Problem() const { return problem_; }
  // Every dump from now on also as a picture; `who` names the program in
  // the message about a picture that cannot be written.
  void AlsoAsPictures(const ScreenShots* shots, const std::string& who) {
    shots_ = shots;
    who_ = who;
  }
  // `monochrome`: the screen is video mode 7's (for the picture). The
  // picture is made beside the program, not in its way: encoding one takes
  // several milliseconds, which a station live on a wire would otherwise
  // spend away from its frames. The dump itself is written at once; the
  // pictures are made one after the other, in the dumps' order, and the
  // program never waits for one.
  void Write(const std::string& name, const uint8_t* cells, bool monochrome);
  // Waits for the pictures still to be made (at the end).
  void FinishPictures();

 private:
  std::string path_;
  std::string problem_;
  int fd_ = -1;
  const ScreenShots* shots_ = nullptr;
  std::string who_;
  bool pictureFailed_ = false;  // the pictures' thread's own
  bool dumpFailed_ = false;

  struct Pending {
    std::string name;
    std::vector<uint8_t> cells;
    bool monochrome;
  };
  void MakePictures();
  std::mutex pendingLock_;
  std::condition_variable pendingCame_;
  std::deque<Pending> pending_;
  bool finishing_ = false;
  std::thread pictures_;
};

}  // namespace host
