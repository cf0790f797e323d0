// The wire onto a libvdeplug segment. The URL's module (one of those
// ParseSegmentUrl takes) is loaded here and driven through its operations
// table. libvdeplug's own loader would open the module with RTLD_DEEPBIND,
// which address-sanitized builds of this program cannot load; the module
// itself does not care who loads it.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "virtual_pc/network/segment_path.h"
#include "virtual_pc/network/segment_url.h"
#include "virtual_pc/lan_board/wire.h"

extern "C" {
#include <libvdeplug_mod.h>
}

namespace lan_board {
namespace {

// Where the modules live: a "vdeplug" folder beside libvdeplug itself.
std::string ModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&vde_open_real), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  const std::string library = info.dli_fname;
  const size_t slash = library.rfind('/');
  return slash == std::string::npos ? "" : library.substr(0, slash) + "/vdeplug/";
}

vdeplug_module* LoadModule(const std::string& name) {
  const std::string file = "libvdeplug_" + name + ".so";
  void* handle = dlopen((ModuleFolder() + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  // The module stays loaded for the rest of the run: some start threads.
  return static_cast<vdeplug_module*>(dlsym(handle, "vdeplug_ops"));
}

class VdeWire : public Wire {
 public:
  VdeWire(std::string url, std::string description)
      : url_(std::move(url)), description_(std::move(description)) {}
  ~VdeWire() override { Disconnect(); }
  VdeWire(const VdeWire&) = delete;
  VdeWire& operator=(const VdeWire&) = delete;

  void Send(const std::vector<uint8_t>& frame) override {
    if (!Connect()) return;
    const ssize_t sent = module_->vde_send(connection_, frame.data(), frame.size(), MSG_DONTWAIT);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) {
      // The other end went away (a point-to-point peer whose program
      // ended): open the segment afresh, so that a peer that comes back is
      // found again.
      Disconnect();
    }
  }

  bool Receive(std::vector<uint8_t>& frame) override {
    if (!Connect()) return false;
    pollfd p{module_->vde_datafd(connection_), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return false;
    frame.resize(VDE_ETHBUFSIZE);
    const ssize_t got = module_->vde_recv(connection_, frame.data(), frame.size(), MSG_DONTWAIT);
    if (got <= 0) {
      frame.clear();
      return false;
    }
    frame.resize(static_cast<size_t>(got));
    return true;
  }

 private:
  void Disconnect() {
    if (connection_ != nullptr) module_->vde_close(connection_);
    connection_ = nullptr;
  }

  bool Connect() {
    if (connection_ != nullptr) return true;
    // A segment that could not be opened (its peer's socket not there yet,
    // a switch not running) is tried again, but not more than once a second.
    const auto now = std::chrono::steady_clock::now();
    if (failed_ && now - lastAttempt_ < std::chrono::seconds(1)) return false;
    lastAttempt_ = now;
    failed_ = true;
    // The description was checked when it was read; a wire made by other
    // means is checked here, so nothing but a wire module is ever loaded.
    // A relative path is a socket in the user's runtime folder, asked for
    // (and made) only now that the board goes on the wire.
    std::string problem;
    const std::string host = SegmentForModule(url_, &problem);
    if (host.empty()) return false;
    const std::optional<SegmentUrl> url = ParseSegmentUrl(host, &problem);
    if (!url) return false;
    module_ = LoadModule(url->module);
    if (module_ == nullptr || module_->vde_open_real == nullptr) return false;
    std::vector<char> target(url->target.begin(), url->target.end());
    target.push_back('\0');
    std::vector<char> description(description_.begin(), description_.end());
    description.push_back('\0');
    connection_ = module_->vde_open_real(target.data(), description.data(),
                                         LIBVDEPLUG_INTERFACE_VERSION, nullptr);
    if (connection_ == nullptr) return false;
    connection_->module = module_;
    // Some modules send with flags of their own (the point-to-point one
    // blocks while the peer's queue is full): the data socket itself must
    // never block, so a peer that stops reading costs frames, not the run.
    const int fd = module_->vde_datafd(connection_);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    failed_ = false;
    return true;
  }

  std::string url_;
  std::string description_;
  vdeplug_module* module_ = nullptr;
  VDECONN* connection_ = nullptr;
  bool failed_ = false;
  std::chrono::steady_clock::time_point lastAttempt_;
};

}  // namespace

std::unique_ptr<Wire> OpenVdeWire(const std::string& url, const std::string& description) {
  return std::make_unique<VdeWire>(url, description);
}

}  // namespace lan_board
