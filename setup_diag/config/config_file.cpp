#include "setup_diag/config/config_file.h"

#include <cstring>

#include "platform/dos_stream.h"

ConfigFile MakeConfigFile(uint16_t configWord) {
  ConfigFile file{};
  std::memcpy(file.signature, CONFIG_FILE_SIGNATURE, CONFIG_SIGNATURE_LENGTH);
  file.configWord[0] = static_cast<uint8_t>(configWord & 0xFF);
  file.configWord[1] = static_cast<uint8_t>(configWord >> 8);
  return file;
}

ConfigFileOutcome SaveConfigFile(const char* path, uint16_t configWord) {
  platform::DosStream stream;
  if (!stream.Open(path, platform::DosStream::Mode::kWrite, false)) {
    return {ConfigFileResult::kCannotOpen, stream.Error()};
  }
  const ConfigFile file = MakeConfigFile(configWord);
  // A short write (a full disk) must not pass for a saved configuration: it
  // is reported like a failed close, with the stream's error number.
  const bool written = stream.Write(&file, sizeof file) == sizeof file;
  const bool closed = stream.Close();
  if (!written || !closed) return {ConfigFileResult::kCloseFailed, stream.Error()};
  return {ConfigFileResult::kDone, 0};
}

ConfigFileOutcome LoadConfigFile(const char* path, uint16_t* configWord) {
  platform::DosStream stream;
  if (!stream.Open(path, platform::DosStream::Mode::kRead, false)) {
    return {ConfigFileResult::kCannotOpen, stream.Error()};
  }
  // The signature is read as the file's first line, so a line feed among
  // the first 22 bytes cuts it short and the file is refused.
  char line[CONFIG_SIGNATURE_LENGTH + 1] = {};
  const bool gotLine = stream.ReadLine(line, sizeof line);
  if (!gotLine || std::strlen(line) != CONFIG_SIGNATURE_LENGTH ||
      std::memcmp(line, CONFIG_FILE_SIGNATURE, CONFIG_SIGNATURE_LENGTH) != 0) {
    stream.Close();
    return {ConfigFileResult::kNotConfigFile, 0};
  }
  // A file that stops before the word would leave a stale word to be
  // written into the EEPROM; such a file is no configuration file.
  uint8_t word[2] = {};
  const size_t wordBytes = stream.Read(word, sizeof word);
  if (wordBytes != sizeof word) {
    stream.Close();
    return {ConfigFileResult::kNotConfigFile, 0};
  }
  if (!stream.Close()) return {ConfigFileResult::kCloseFailed, stream.Error()};
  *configWord = static_cast<uint16_t>(word[0] | (word[1] << 8));
  return {ConfigFileResult::kDone, 0};
}
