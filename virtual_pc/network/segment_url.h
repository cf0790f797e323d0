// The segment URL of a board's cable, checked before anything is opened.
// libvdeplug loads the module a URL names ("cmd://..." would start a
// command, "hub://" and its kind open further URLs nested in braces), so
// only the modules that carry frames and nothing else are taken, with a
// target that cannot name another module.
#pragma once
#include <optional>
#include <string>

namespace lan_board {

struct SegmentUrl {
  std::string module;  // "ptp", "vde", "vxvde", "udp" or "tap"
  std::string target;  // what the module is given: the URL after "module://"
};

// The URL split into module and target, or nullopt with a one-line
// *problem. A URL without "://" is a VDE switch's folder, as libvdeplug
// takes it.
std::optional<SegmentUrl> ParseSegmentUrl(const std::string& url, std::string* problem);

}  // namespace lan_board
