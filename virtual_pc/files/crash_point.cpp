/*
 * The environment is read once, on the first call, into a static that later calls compare and
 * count down.
 */
#include "virtual_pc/files/crash_point.h"

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vpc {
namespace {

struct Armed {
  bool on = false;
  std::string name;
  long remaining = 0;
};

Armed Read() {
  Armed armed;
  const char* text = std::getenv("PARVO_CRASH_AT");
  if (text == nullptr) return armed;
  // Split at the last colon: "store.half:2" arms store.half with 2. No number after it reads as 0,
  // which arms nothing.
  const char* colon = std::strrchr(text, ':');
  if (colon == nullptr) return armed;
  armed.name.assign(text, static_cast<size_t>(colon - text));
  armed.remaining = std::strtol(colon + 1, nullptr, 10);
  armed.on = armed.remaining > 0 && !armed.name.empty();
  return armed;
}

}  // namespace

void CrashPoint(const char* name) {
  static Armed armed = Read();
  if (!armed.on || armed.name != name) return;
  if (--armed.remaining == 0) raise(SIGKILL);
}

}  // namespace vpc
