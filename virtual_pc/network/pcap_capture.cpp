// The capture file through libpcap: a "dead" handle of the Ethernet link
// type stands for the cable, a dumper writes the records.
#include <fcntl.h>
#include <pcap/pcap.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>

#include "virtual_pc/network/pcap_capture.h"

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
      failed_ = true;
      return;
    }
    // Appending keeps what the run wrote before; libpcap refuses a file
    // that is not a capture of this link type, and then it starts afresh.
    // libpcap appends by name: a file that is no longer a capture (or has
    // become a link) is not appended to.
    std::string problem;
    if (begun_ && IsCaptureFile(path_, &problem)) {
      dumper_ = pcap_dump_open_append(handle_, path_.c_str());
    }
    if (dumper_ == nullptr) dumper_ = OpenAfresh();
    if (dumper_ == nullptr) {
      Close();
      failed_ = true;
      return;
    }
    pcap_dump_flush(dumper_);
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
    pcap_dump_flush(dumper_);
  }

  bool Begun() const override { return begun_; }

  void ContinueBegunFile() override {
    // Another program wrote to the file since this one last did: open it
    // again at its end before the next frame.
    Close();
    begun_ = true;
    failed_ = false;
  }

 private:
  // The file made or emptied, never through a link, and only if it is still
  // a capture (or nothing yet) when it is opened.
  pcap_dumper_t* OpenAfresh() {
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::string problem;
    FILE* file = nullptr;
    if (HoldsACapture(fd, &problem) && ftruncate(fd, 0) == 0) {
      file = fdopen(fd, "wb");
    }
    if (file == nullptr) {
      close(fd);
      return nullptr;
    }
    pcap_dumper_t* dumper = pcap_dump_fopen(handle_, file);
    if (dumper == nullptr) fclose(file);
    return dumper;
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
