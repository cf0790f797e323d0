// The key script (PARVO_KEYS): any text is a script or one clean line
// "NAME:LINE:COLUMN: problem", and every item of a script is one the
// scripted driver can use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/scripted/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    for (const host::ScriptItem& item : host::ParseKeyScript(text, "keys.txt")) {
      switch (item.kind) {
        case host::ScriptItem::Kind::kWait:
          fuzz::Expect(std::isfinite(item.seconds) && item.seconds >= 0 && item.seconds <= 86400,
                       "a wait the driver cannot count");
          break;
        case host::ScriptItem::Kind::kSnap:
          fuzz::Expect(!item.name.empty(), "a snap without a name");
          // The name is written into the dump file as one line.
          fuzz::Expect(item.name.find('\n') == std::string::npos, "a snap name with a line feed");
          break;
        case host::ScriptItem::Kind::kKey:
        case host::ScriptItem::Kind::kPowerOff:
          break;
      }
    }
  } catch (const host::KeyScriptError& e) {
    const std::string message = e.what();
    fuzz::Expect(message.rfind("keys.txt:", 0) == 0, "message without the file: " + message);
    fuzz::Expect(fuzz::IsOneCleanLine(message), "message not one clean line");
  } catch (const std::exception& e) {
    fuzz::Finding(std::string("an exception other than KeyScriptError: ") + e.what());
  }
  return 0;
}
