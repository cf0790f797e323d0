/*
 * Rewrites the text of a protocol.ini in memory so that protocol sections bind to the adapter.
 * Lines are copied unchanged, a binding is added at the end of each section whose name
 * IsBindingSection accepts, and the adapter's own section closes the text, even when the input is
 * empty.
 */
#include "installer/install/protocol_ini.h"

#include <cctype>
#include <cstring>

namespace parvoset {
namespace {

constexpr char kBindingSuffix[] = "_XIF";
constexpr char kBindingBetween[] = "\n  BINDINGS = ORVEX_NIF\n\n";
constexpr char kBindingAtEnd[] = "  BINDINGS = ORVEX_NIF\n";
constexpr char kAdapterSection[] =
    "\n\nprotocol.ini section for the PCI-Lan Adapter\n"
    "[ORVEX_NIF]\n"
    "   DRIVERNAME = ORVEX$";

}  // namespace

bool IsBindingSection(const char* header) {
  if (header[0] != '[') return false;
  const char* name = header + 1;
  const char* end = std::strchr(name, ']');
  size_t length = end != nullptr ? static_cast<size_t>(end - name)
                                 : std::strlen(name);
  // Without a closing bracket the name ends at the line's end.
  while (length > 0 && std::isspace(static_cast<unsigned char>(name[length - 1]))) {
    --length;
  }
  const size_t suffix = sizeof(kBindingSuffix) - 1;
  // Something must precede the suffix: "[tcpip_xif]" matches in either case, "[_XIF]" does not.
  if (length <= suffix) return false;
  for (size_t i = 0; i < suffix; ++i) {
    const char c = static_cast<char>(
        std::toupper(static_cast<unsigned char>(name[length - suffix + i])));
    if (c != kBindingSuffix[i]) return false;
  }
  return true;
}

std::string RewriteProtocolIni(const std::string& old) {
  std::string out;
  // True while the section being copied still needs its binding, which can be written only when
  // the next header or the end of the text shows where the section stops.
  bool pending = false;
  size_t at = 0;
  while (at < old.size()) {
    size_t end = old.find('\n', at);
    end = end == std::string::npos ? old.size() : end + 1;
    const std::string line = old.substr(at, end - at);
    at = end;
    // Only spaces are skipped, so a header indented with a tab is copied as an ordinary line.
    const size_t text = line.find_first_not_of(' ');
    if (text != std::string::npos && line[text] == '[') {
      if (pending) {
        out += kBindingBetween;
        pending = false;
      }
      pending = IsBindingSection(line.c_str() + text);
    }
    out += line;
  }
  if (pending) {
    // A last line without its line feed would swallow the binding.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += kBindingAtEnd;
  }
  out += kAdapterSection;
  return out;
}

}  // namespace parvoset
