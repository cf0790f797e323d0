// The configuration file: 24 bytes that carry a board's configuration word
// to other boards, so that several boards can be set up alike. Only the
// configuration word travels; the node ID never does.
#pragma once
#include <cstdint>

inline constexpr int CONFIG_SIGNATURE_LENGTH = 22;
// Exactly these 22 characters open every configuration file, no terminator.
inline constexpr char CONFIG_FILE_SIGNATURE[CONFIG_SIGNATURE_LENGTH + 1] =
    "LanCard Parvolin File-";

struct ConfigFile {
  char signature[CONFIG_SIGNATURE_LENGTH];
  uint8_t configWord[2];  // EEPROM word 0, low byte first
};
static_assert(sizeof(ConfigFile) == 24, "the file layout has no padding");

enum class ConfigFileResult : uint8_t {
  kDone,
  kCannotOpen,     // the name cannot be created (save) or opened (load)
  kNotConfigFile,  // no signature, or the file ends before the word
  kCloseFailed,    // writing or closing failed; errorNumber tells why
};

struct ConfigFileOutcome {
  ConfigFileResult result;
  int errorNumber;  // C-library error number when result is kCloseFailed
};

ConfigFile MakeConfigFile(uint16_t configWord);

// Creates (or empties) the file and writes the 24 bytes.
ConfigFileOutcome SaveConfigFile(const char* path, uint16_t configWord);

// Reads a configuration word from a file; *configWord changes only when the
// result is kDone. Bytes after the word are ignored.
ConfigFileOutcome LoadConfigFile(const char* path, uint16_t* configWord);
