#include "virtual_pc/network/segment_url.h"

#include <array>
#include <cctype>
#include <string_view>

namespace lan_board {
namespace {

// Point-to-point and a VDE switch stay on this machine; vxvde (multicast),
// udp and tap reach other hosts.
constexpr std::array<std::string_view, 5> kModules = {"ptp", "vde", "vxvde", "udp", "tap"};

bool IsPortName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SegmentUrl> ParseSegmentUrl(const std::string& url, std::string* problem) {
  SegmentUrl parsed{"vde", url};
  if (const size_t at = url.find("://"); at != std::string::npos) {
    parsed.module = url.substr(0, at);
    parsed.target = url.substr(at + 3);
  }
  bool known = false;
  for (std::string_view m : kModules) known = known || parsed.module == m;
  if (!known) {
    *problem = "\"" + parsed.module +
               "://\" is not a wire; use ptp://, vde://, vxvde://, udp:// or tap://";
    return std::nullopt;
  }
  const std::string& t = parsed.target;
  for (size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    // C0, DEL, and the C1 controls as UTF-8 writes them (C2 80-C2 9F).
    const bool c1 = c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(t[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      *problem = "holds a control character";
      return std::nullopt;
    }
  }
  // Braces nest a URL, a second "://" names a module of its own: neither
  // has a meaning for these modules, and either could make a loader open
  // another one.
  if (t.find_first_of("{}") != std::string::npos || t.find("://") != std::string::npos) {
    *problem = "must not hold another URL";
    return std::nullopt;
  }
  // Brackets give a VDE switch's port or port group, at the end, and mean
  // nothing to the other modules.
  if (const size_t open = t.find_first_of("[]"); open != std::string::npos) {
    const bool portSuffix = parsed.module == "vde" && t[open] == '[' && t.back() == ']' &&
                            IsPortName(std::string_view(t).substr(open + 1, t.size() - open - 2));
    if (!portSuffix) {
      *problem = "brackets only give a port at the end of a vde:// switch (\"vde:///run/sw[3]\")";
      return std::nullopt;
    }
  }
  return parsed;
}

}  // namespace lan_board
