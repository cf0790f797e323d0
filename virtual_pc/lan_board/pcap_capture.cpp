// The capture file through libpcap: a "dead" handle of the Ethernet link
// type stands for the cable, a dumper writes the records.
#include <pcap/pcap.h>

#include <algorithm>
#include <chrono>

#include "virtual_pc/lan_board/capture.h"

namespace lan_board {
namespace {

// Long enough for any frame the transmitter can make (TBCR is 16 bits).
constexpr int kSnapLength = 65535;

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
    if (begun_) dumper_ = pcap_dump_open_append(handle_, path_.c_str());
    if (dumper_ == nullptr) dumper_ = pcap_dump_open(handle_, path_.c_str());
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

std::unique_ptr<Capture> OpenPcapCapture(const std::string& path) {
  return std::make_unique<PcapCapture>(path);
}

}  // namespace lan_board
