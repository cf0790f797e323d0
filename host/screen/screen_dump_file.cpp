#include "host/screen/screen_dump_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/screen/screen_dump.h"
#include "virtual_pc/description/printable_text.h"
#include "virtual_pc/files/fresh_file.h"

namespace host {

ScreenDumpFile::ScreenDumpFile(const std::string& path, bool fresh, const std::string& who)
    : path_(path), who_(who) {
  if (path_.empty()) return;
  if (!fresh) {
    fd_ = vpc::OpenPlainFileToAppend(path_, &problem_);
    return;
  }
  // Made afresh and renamed into place at once, then written as the run
  // goes: nothing is written through a link, FIFO or device left there.
  fd_ = vpc::MakeFileInPlace(path_, &problem_);
}

ScreenDumpFile::~ScreenDumpFile() {
  FinishPictures();
  if (fd_ >= 0) close(fd_);
}

void ScreenDumpFile::FinishPictures() {
  {
    std::lock_guard<std::mutex> hold(pendingLock_);
    finishing_ = true;
  }
  pendingCame_.notify_one();
  if (pictures_.joinable()) pictures_.join();
}

void ScreenDumpFile::MakePictures() {
  for (;;) {
    Pending next;
    {
      std::unique_lock<std::mutex> hold(pendingLock_);
      pendingCame_.wait(hold, [this] { return finishing_ || !pending_.empty(); });
      if (pending_.empty()) return;
      next = std::move(pending_.front());
      pending_.pop_front();
    }
    std::string problem;
    if (!shots_->Write(next.name, next.cells.data(), next.monochrome, &problem) && !pictureFailed_) {
      // Said once: the run goes on, as it does when a dump cannot be written.
      pictureFailed_ = true;
      const std::string line = who_ + ": " + problem + "\n";
      [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    }
  }
}

void ScreenDumpFile::Write(const std::string& name, const uint8_t* cells, bool monochrome) {
  if (shots_ != nullptr) {
    {
      // 80 x 25 cells of character and attribute.
      std::lock_guard<std::mutex> hold(pendingLock_);
      pending_.push_back(Pending{name, std::vector<uint8_t>(cells, cells + 80 * 25 * 2), monochrome});
    }
    if (!pictures_.joinable()) pictures_ = std::thread([this] { MakePictures(); });
    pendingCame_.notify_one();
  }
  if (fd_ < 0) return;
  const std::string text = FormatScreenDump(name, cells);
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t done = write(fd_, data, left);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (!dumpFailed_) {
        // Said once, at the first dump lost.
        dumpFailed_ = true;
        const std::string line = who_ + ": " +
                                 vpc::PrintableText(path_ + ": cannot be written: " +
                                                    std::strerror(done < 0 ? errno : ENOSPC)) +
                                 "\n";
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
      }
      return;
    }
    data += done;
    left -= static_cast<size_t>(done);
  }
}

}  // namespace host
