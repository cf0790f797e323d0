// The capture file through libpcap: a "dead" handle of the Ethernet link
// type stands for the cable, a dumper writes the records.
#include <fcntl.h>
#include <pcap/pcap.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <chrono>

#include "virtual_pc/files/fresh_file.h"
#include "virtual_pc/lan_board/capture.h"

namespace lan_board {
namespace {

// Long enough for any frame the transmitter can make (TBCR is 16 bits).
constexpr int kSnapLength = 65535;

// Whether the open file is one a capture may overwrite: a regular file,
// empty or starting as a pcap file (microseconds or nanoseconds, either
// byte order).
bool HoldsACapture(int fd, std::string* problem) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    *problem = "is not a capture file";
    return false;
  }
  if (status.st_size == 0) return true;
  uint8_t magic[4] = {};
  if (pread(fd, magic, sizeof magic, 0) == sizeof magic) {
    const uint32_t word = static_cast<uint32_t>(magic[0] | magic[1] << 8 | magic[2] << 16) |
                          static_cast<uint32_t>(magic[3]) << 24;
    for (uint32_t m : {0xA1B2C3D4u, 0xD4C3B2A1u, 0xA1B23C4Du, 0x4D3CB2A1u}) {
      if (word == m) return true;
    }
  }
  *problem = "is not a capture file; it is not overwritten";
  return false;
}

class PcapCapture : public Capture {
 public:
  explicit PcapCapture(std::string path) : path_(std::move(path)) {}
  ~PcapCapture() override { Close(); }
  PcapCapture(const PcapCapture&) = delete;
  PcapCapture& operator=(const PcapCapture&) = delete;

  void Open() override {
    if (dumper_ != nullptr || failed_) return;
    handle_ = pcap_open_dead(DLT_EN10MB, kSnapLength);
    if (handle_ == nullptr) {
      Lose(path_ + ": the capture cannot be begun");
      return;
    }
    // Appending keeps what the run wrote before; libpcap refuses a file
    // that is not a capture of this link type, and then it starts afresh.
    if (begun_) dumper_ = OpenToAppend();
    if (dumper_ == nullptr) dumper_ = OpenAfresh();
    if (dumper_ == nullptr) {
      Close();
      failed_ = true;
      return;
    }
    if (pcap_dump_flush(dumper_) != 0) Lose(path_ + ": cannot be written: the capture is lost");
    begun_ = true;
  }

  void Record(const std::vector<uint8_t>& frame) override {
    Open();
    if (dumper_ == nullptr) return;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    pcap_pkthdr header{};
    header.ts.tv_sec = static_cast<time_t>(micro / 1000000);
    header.ts.tv_usec = static_cast<suseconds_t>(micro % 1000000);
    header.len = static_cast<bpf_u_int32>(frame.size());
    header.caplen = static_cast<bpf_u_int32>(std::min<size_t>(frame.size(), kSnapLength));
    pcap_dump(reinterpret_cast<u_char*>(dumper_), &header, frame.data());
    // A full disk: the frames from here on are not in the file.
    if (pcap_dump_flush(dumper_) != 0) {
      Lose(path_ + ": cannot be written (" + std::strerror(errno) +
           "); the capture misses frames from here on");
    }
  }

  const std::string& Problem() const override { return problem_; }

  bool Begun() const override { return begun_; }

  void ContinueBegunFile() override {
    // Another program wrote to the file since this one last did: open it
    // again at its end before the next frame.
    Close();
    begun_ = true;
    failed_ = false;
  }

 private:
  // What the run began: appended to only while it is still a plain file
  // holding a capture, reached without following a link.
  pcap_dumper_t* OpenToAppend() {
    const int fd = open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    std::string problem;
    pcap_dumper_t* dumper = nullptr;
    struct stat status {};
    if (HoldsACapture(fd, &problem) && fstat(fd, &status) == 0 && status.st_size > 0) {
      // libpcap appends by name: the name of this very descriptor, so that
      // what it opens is the file just checked.
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      dumper = pcap_dump_open_append(handle_, self.c_str());
    }
    close(fd);
    return dumper;
  }

  // The file made afresh beside its name and renamed over it, never
  // through a link; what is there is replaced only if it is still a
  // capture (or nothing yet).
  pcap_dumper_t* OpenAfresh() {
    std::string problem;
    if (!IsCaptureFile(path_, &problem)) {
      Lose(path_ + ": " + problem);
      return nullptr;
    }
    std::string folderPath;
    std::string name;
    vpc::SplitPath(path_, &folderPath, &name);
    vpc::HeldFolder folder;
    vpc::FreshFile fresh;
    if (!folder.Open(folderPath, true, &problem) || !fresh.Create(folder, name, &problem)) {
      Lose(problem);
      return nullptr;
    }
    FILE* file = fdopen(fresh.Descriptor(), "wb");
    if (file == nullptr) {
      Lose(path_ + ": cannot be written");
      return nullptr;
    }
    fresh.Release();
    pcap_dumper_t* dumper = pcap_dump_fopen(handle_, file);
    if (dumper == nullptr) {
      fclose(file);
      Lose(path_ + ": cannot be written");
      return nullptr;
    }
    if (pcap_dump_flush(dumper) != 0 || !fresh.Commit(&problem)) {
      pcap_dump_close(dumper);
      fresh.Abandon();
      Lose(path_ + ": cannot be written");
      return nullptr;
    }
    return dumper;
  }

  // Said once, the first time: the run goes on without (the rest of) its
  // capture and ends with a status that says something was lost.
  void Lose(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
  }

  void Close() {
    if (dumper_ != nullptr) pcap_dump_close(dumper_);
    dumper_ = nullptr;
    if (handle_ != nullptr) pcap_close(handle_);
    handle_ = nullptr;
  }

  std::string path_;
  pcap_t* handle_ = nullptr;
  pcap_dumper_t* dumper_ = nullptr;
  std::string problem_;
  bool begun_ = false;
  bool failed_ = false;
};

}  // namespace

bool IsCaptureFile(const std::string& path, std::string* problem) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return true;  // nothing there yet
  if (S_ISLNK(status.st_mode)) {
    *problem = "is a symbolic link; a capture is never written through one";
    return false;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  const bool capture = fd >= 0 && HoldsACapture(fd, problem);
  if (fd < 0) *problem = "is not a capture file";
  if (fd >= 0) close(fd);
  return capture;
}

std::unique_ptr<Capture> OpenPcapCapture(const std::string& path) {
  return std::make_unique<PcapCapture>(path);
}

}  // namespace lan_board
