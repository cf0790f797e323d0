// Loading a configuration file someone else made: any contents are loaded
// exactly when they hold the 22-character signature and the configuration
// word after it, and then give that word; a word saved loads back as saved.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "fuzz/memory_dos.h"
#include "setup_diag/config/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MemoryDos dos;
  dos.Holds(data, size);
  uint16_t word = 0xBEEF;
  const ConfigFileOutcome loaded = LoadConfigFile("C:\\BOARD.CFG", &word);
  const bool legal = size >= sizeof(ConfigFile) &&
                     std::memcmp(data, CONFIG_FILE_SIGNATURE, CONFIG_SIGNATURE_LENGTH) == 0;
  if (legal) {
    fuzz::Expect(loaded.result == ConfigFileResult::kDone, "a legal file refused");
    fuzz::Expect(word == (data[22] | data[23] << 8), "the wrong word loaded");
  } else {
    fuzz::Expect(loaded.result == ConfigFileResult::kNotConfigFile, "an illegal file not refused");
    fuzz::Expect(word == 0xBEEF, "a refused file changed the word");
  }

  const uint16_t saved = size >= 2 ? static_cast<uint16_t>(data[0] | data[1] << 8) : 0;
  fuzz::Expect(SaveConfigFile("C:\\BOARD.CFG", saved).result == ConfigFileResult::kDone,
               "saving failed");
  fuzz::Expect(dos.Contents().size() == sizeof(ConfigFile), "the saved file is not 24 bytes");
  uint16_t back = 0;
  fuzz::Expect(LoadConfigFile("C:\\BOARD.CFG", &back).result == ConfigFileResult::kDone &&
                   back == saved,
               "a saved word does not load back");
  return 0;
}
