/*
 * Carries a board's Ethernet frames to and from a virtual switch through libvdeplug. Send and
 * Receive both go through Connect, which opens the connection at the first use; one failed
 * vde_open is remembered, and from then on frames sent are dropped and none arrive. Neither waits
 * for traffic: the calls pass MSG_DONTWAIT.
 */
#include <poll.h>
#include <sys/socket.h>

#include <vector>

#include "virtual_pc/lan_board/wire.h"

extern "C" {
#include <libvdeplug.h>
}

namespace lan_board {
namespace {

class VdeWire : public Wire {
 public:
  VdeWire(std::string url, std::string description)
      : url_(std::move(url)), description_(std::move(description)) {}
  ~VdeWire() override {
    if (connection_ != nullptr) vde_close(connection_);
  }
  VdeWire(const VdeWire&) = delete;
  VdeWire& operator=(const VdeWire&) = delete;

  void Send(const std::vector<uint8_t>& frame) override {
    if (!Connect()) return;
    vde_send(connection_, frame.data(), frame.size(), MSG_DONTWAIT);
  }

  bool Receive(std::vector<uint8_t>& frame) override {
    if (!Connect()) return false;
    pollfd p{vde_datafd(connection_), POLLIN, 0};
    // A zero timeout makes this a mere question. On this return the caller's vector keeps its old
    // contents, while a failed or empty vde_recv below clears it, so only a true result makes the
    // frame valid.
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return false;
    frame.resize(VDE_ETHBUFSIZE);
    const ssize_t got = vde_recv(connection_, frame.data(), frame.size(), MSG_DONTWAIT);
    if (got <= 0) {
      frame.clear();
      return false;
    }
    frame.resize(static_cast<size_t>(got));
    return true;
  }

 private:
  bool Connect() {
    if (connection_ == nullptr && !failed_) {
      std::vector<char> url(url_.begin(), url_.end());
      url.push_back('\0');
      std::vector<char> description(description_.begin(), description_.end());
      description.push_back('\0');
      connection_ = vde_open(url.data(), description.data(), nullptr);
      failed_ = connection_ == nullptr;
    }
    return connection_ != nullptr;
  }

  std::string url_;
  std::string description_;
  VDECONN* connection_ = nullptr;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Wire> OpenVdeWire(const std::string& url, const std::string& description) {
  return std::make_unique<VdeWire>(url, description);
}

}  // namespace lan_board
