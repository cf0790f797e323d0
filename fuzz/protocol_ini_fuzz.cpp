// The LAN Manager protocol.ini edit on any protocol.ini a target directory
// may hold: the old text comes through line for line, a binding line goes
// after every protocol section (name ending in _XIF), and the adapter's
// section ends the file. A second reading of the rule, written from its
// description, must give the same file.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "installer/install/protocol_ini.h"

namespace {

bool EndsInXif(const std::string& header) {
  // header starts at "["; the name runs to "]" or the end of the line.
  std::string name = header.substr(1);
  const size_t close = name.find(']');
  if (close != std::string::npos) name.resize(close);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  if (name.size() <= 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == "_XIF";
}

std::string Expected(const std::string& old) {
  std::string out;
  bool pending = false;
  size_t at = 0;
  while (at < old.size()) {
    const size_t lf = old.find('\n', at);
    const size_t end = lf == std::string::npos ? old.size() : lf + 1;
    const std::string line = old.substr(at, end - at);
    at = end;
    size_t first = 0;
    while (first < line.size() && line[first] == ' ') ++first;
    if (first < line.size() && line[first] == '[') {
      if (pending) out += "\n  BINDINGS = ORVEX_NIF\n\n";
      // The header ends at the line's end (a C string ends at a zero byte).
      std::string header = line.substr(first);
      header = header.substr(0, header.find('\0'));
      pending = EndsInXif(header);
    }
    out += line;
  }
  if (pending) {
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += "  BINDINGS = ORVEX_NIF\n";
  }
  return out +
         "\n\nprotocol.ini section for the PCI-Lan Adapter\n[ORVEX_NIF]\n   DRIVERNAME = ORVEX$";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string old(reinterpret_cast<const char*>(data), size);
  const std::string rewritten = parvoset::RewriteProtocolIni(old);
  fuzz::Expect(rewritten == Expected(old), "the rewritten protocol.ini differs");
  return 0;
}
