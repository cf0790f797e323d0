/*
 * Turns one board's JSON entry into a BoardDescription and lays out the words of that board's new
 * EEPROM. ParseBoardEntry refuses unknown keys first, then reads the keys one after another
 * through small helpers that check type and range, handing the nested objects to ParseFaults. The
 * first problem ends the parse with a vpc::DescriptionError that names the entry and the key, so a
 * caller never gets a half-filled description. Optional keys that are absent leave the defaults of
 * the structs in place. NewEepromWords later combines the parsed node ID and words, and relies on
 * the limit of 64 words checked during parsing.
 */
#include "virtual_pc/lan_board/board_description.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

#include "virtual_pc/description/description_error.h"
#include "virtual_pc/description/description_number.h"
#include "virtual_pc/lan_board/capture.h"
#include "virtual_pc/network/segment_url.h"

namespace lan_board {
namespace {

// Being [[noreturn]], it lets the callers go on as if the check had passed: after a failed test no
// value has to be made up and no return is needed.
[[noreturn]] void Fail(const std::string& where, const std::string& key,
                       const std::string& problem) {
  throw vpc::DescriptionError(where + ": \"" + key + "\": " + problem);
}

// A number by the one rule of every key of the description
// (description_number.h).
uint64_t ReadNumber(const nlohmann::json& value, const std::string& where,
                    const std::string& key, uint64_t maximum) {
  // The reader gives back nullopt and fills in the problem, and this is where that becomes an
  // exception carrying the key. Callers pass the largest value their target field can take or a
  // smaller one, which is what keeps their narrowing casts from losing bits.
  std::string problem;
  const std::optional<uint64_t> number = vpc::ReadDescriptionNumber(value, 0, maximum, &problem);
  if (!number) Fail(where, key, problem);
  return *number;
}

// The type is tested first because get<std::string>() on another JSON type would throw the
// library's own exception, without the entry and key.
std::string ReadString(const nlohmann::json& value, const std::string& where,
                       const std::string& key) {
  if (!value.is_string()) Fail(where, key, "must be a string");
  return value.get<std::string>();
}

// Makes a misspelt optional key an error instead of a silently used default. `prefix` is the
// dotted path of the enclosing object, so "pgae" inside stuck_bit is reported as
// "faults.stuck_bit.pgae". The value must already be known to be an object, since it.key() throws
// on other types.
void RejectUnknownKeys(const nlohmann::json& object, const std::set<std::string>& known,
                       const std::string& where, const std::string& prefix) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!known.contains(it.key())) Fail(where, prefix + vpc::ShortText(it.key(), 80), "unknown key");
  }
}

// Returns its argument, so a nested object can be checked and bound in one statement. The
// reference points into the caller's JSON tree and lives no longer than that tree.
const nlohmann::json& RequireObject(const nlohmann::json& value, const std::string& where,
                                    const std::string& key) {
  if (!value.is_object()) Fail(where, key, "must be an object");
  return value;
}

std::array<uint8_t, 6> ParseNodeId(const std::string& text, const std::string& where) {
  // Six two-digit hexadecimal bytes separated by colons.
  std::array<uint8_t, 6> id{};
  // The exact length makes the indexing below valid without further tests: the last byte is at 3 *
  // 5 = 15 and 16, the end of 17 characters.
  if (text.size() != 17) Fail(where, "node_id", "must look like \"00:20:18:12:34:56\"");
  for (size_t i = 0; i < 6; ++i) {
    const char hi = text[3 * i];
    const char lo = text[3 * i + 1];
    // The cast to unsigned char is needed because isxdigit is undefined for negative values, which
    // a plain char above 7Fh may have. The colon is tested for the first five bytes only, as the
    // sixth ends the text.
    if (!std::isxdigit(static_cast<unsigned char>(hi)) ||
        !std::isxdigit(static_cast<unsigned char>(lo)) || (i < 5 && text[3 * i + 2] != ':')) {
      Fail(where, "node_id", "must look like \"00:20:18:12:34:56\"");
    }
    // Both characters are known to be hexadecimal digits here, so stoul can neither throw nor
    // exceed FFh.
    id[i] = static_cast<uint8_t>(std::stoul(text.substr(3 * i, 2), nullptr, 16));
  }
  return id;
}

// The capture file: the folder must be there and the file writable; it is
// only made once the board goes on the cable.
std::string ParseCapturePath(const std::string& text, const std::string& where,
                             const std::string& baseDirectory) {
  namespace fs = std::filesystem;
  // An empty capture in BoardDescription means no capture, so an empty string in the entry is
  // refused rather than taken as that.
  if (text.empty()) Fail(where, "capture", "must not be empty");
  fs::path path(text);
  // With an empty baseDirectory a relative path is left to fs::absolute, which counts it from the
  // current directory.
  if (path.is_relative() && !baseDirectory.empty()) path = fs::path(baseDirectory) / path;
  std::error_code error;
  // Normalising first makes the file name test meaningful: "/tmp/a/.." becomes "/tmp/", which has
  // no file name and is refused, as is a text that ends in a slash.
  path = fs::absolute(path, error).lexically_normal();
  if (error || !path.has_filename()) Fail(where, "capture", "\"" + text + "\" is not a file name");
  if (fs::is_directory(path, error)) Fail(where, "capture", "\"" + path.string() + "\" is a folder");
  const fs::path folder = path.parent_path();
  if (!fs::is_directory(folder, error)) {
    Fail(where, "capture", "folder \"" + folder.string() + "\" does not exist");
  }
  // symlink_status looks at the link itself, so a link whose target is missing still counts as
  // existing and goes through IsCaptureFile instead of passing for a new file.
  const bool exists = fs::exists(fs::symlink_status(path, error));
  if (exists) {
    // The capture starts the file afresh: only a capture is ever
    // overwritten, and never through a link.
    std::string problem;
    if (!IsCaptureFile(path.string(), &problem)) {
      Fail(where, "capture", "\"" + path.string() + "\" " + problem);
    }
  }
  // An existing file must be writable itself; for a new one it is the folder that must allow an
  // entry to be made.
  if (access((exists ? path : folder).c_str(), W_OK) != 0) {
    Fail(where, "capture", "\"" + path.string() + "\" cannot be written");
  }
  return path.string();
}

// Fills `faults` from the optional "faults" object; a key that is absent leaves its field at the
// fault-free default. Each key is tested with contains before it is read, because operator[] on a
// const JSON object must not be given a missing key.
void ParseFaults(const nlohmann::json& object, const std::string& where, BoardFaults& faults) {
  RequireObject(object, where, "faults");
  RejectUnknownKeys(object,
                    {"eeprom", "reset", "stuck_bit", "ram_bit", "crc", "address_filter", "wire",
                     "transmit"},
                    where, "faults.");
  if (object.contains("eeprom")) {
    const std::string v = ReadString(object["eeprom"], where, "faults.eeprom");
    if (v == "absent") faults.eeprom = EepromFault::kAbsent;
    else if (v == "do_low") faults.eeprom = EepromFault::kDataOutLow;
    else if (v == "no_write") faults.eeprom = EepromFault::kNoWrite;
    else Fail(where, "faults.eeprom", "must be \"absent\", \"do_low\" or \"no_write\"");
  }
  if (object.contains("reset")) {
    // The key takes a single word, not a boolean, so false or "no" is an error and leaving the key
    // out is the way to have a working reset.
    if (ReadString(object["reset"], where, "faults.reset") != "never") {
      Fail(where, "faults.reset", "must be \"never\"");
    }
    faults.resetNever = true;
  }
  if (object.contains("stuck_bit")) {
    const auto& s = RequireObject(object["stuck_bit"], where, "faults.stuck_bit");
    RejectUnknownKeys(s, {"page", "offset", "mask"}, where, "faults.stuck_bit.");
    // A stuck bit makes sense only with all three parts, so none gets a default. This loop also
    // has to run before the const lookups below.
    for (const char* k : {"page", "offset", "mask"}) {
      if (!s.contains(k)) Fail(where, std::string("faults.stuck_bit.") + k, "missing");
    }
    faults.stuckBit = RegisterBitFault{
        static_cast<uint8_t>(ReadNumber(s["page"], where, "faults.stuck_bit.page", 3)),
        static_cast<uint8_t>(ReadNumber(s["offset"], where, "faults.stuck_bit.offset", 0x0F)),
        static_cast<uint8_t>(ReadNumber(s["mask"], where, "faults.stuck_bit.mask", 0xFF))};
  }
  if (object.contains("ram_bit")) {
    const auto& r = RequireObject(object["ram_bit"], where, "faults.ram_bit");
    RejectUnknownKeys(r, {"address", "mask"}, where, "faults.ram_bit.");
    for (const char* k : {"address", "mask"}) {
      if (!r.contains(k)) Fail(where, std::string("faults.ram_bit.") + k, "missing");
    }
    // The address covers the whole range below 8000h, so it can also name a PROM byte:
    // BufferMemory::Read applies the mask to addresses below 4000h as well as to packet RAM.
    faults.ramBit = RamBitFault{
        static_cast<uint16_t>(ReadNumber(r["address"], where, "faults.ram_bit.address", 0x7FFF)),
        static_cast<uint8_t>(ReadNumber(r["mask"], where, "faults.ram_bit.mask", 0xFF))};
  }
  if (object.contains("crc")) {
    if (ReadString(object["crc"], where, "faults.crc") != "broken") {
      Fail(where, "faults.crc", "must be \"broken\"");
    }
    faults.crcBroken = true;
  }
  if (object.contains("address_filter")) {
    if (ReadString(object["address_filter"], where, "faults.address_filter") != "broken") {
      Fail(where, "faults.address_filter", "must be \"broken\"");
    }
    faults.addressFilterBroken = true;
  }
  if (object.contains("wire")) {
    const auto& w = RequireObject(object["wire"], where, "faults.wire");
    RejectUnknownKeys(w, {"drop_every", "damage_every", "damage_at"}, where, "faults.wire.");
    // The limit is that of the uint32_t counters the values are stored in. Zero is accepted and
    // means the same as leaving the key out.
    const uint64_t max = std::numeric_limits<uint32_t>::max();
    if (w.contains("drop_every")) {
      faults.wire.dropEvery =
          static_cast<uint32_t>(ReadNumber(w["drop_every"], where, "faults.wire.drop_every", max));
    }
    if (w.contains("damage_every")) {
      faults.wire.damageEvery = static_cast<uint32_t>(
          ReadNumber(w["damage_every"], where, "faults.wire.damage_every", max));
    }
    if (w.contains("damage_at")) {
      const std::string at = ReadString(w["damage_at"], where, "faults.wire.damage_at");
      if (at != "even" && at != "odd") Fail(where, "faults.wire.damage_at", "must be \"even\" or \"odd\"");
      faults.wire.damageOdd = at == "odd";
    }
  }
  if (object.contains("transmit")) {
    const auto& t = RequireObject(object["transmit"], where, "faults.transmit");
    RejectUnknownKeys(t, {"fail_every", "stall_at"}, where, "faults.transmit.");
    const uint64_t max = std::numeric_limits<uint32_t>::max();
    if (t.contains("fail_every")) {
      faults.transmit.failEvery = static_cast<uint32_t>(
          ReadNumber(t["fail_every"], where, "faults.transmit.fail_every", max));
    }
    if (t.contains("stall_at")) {
      faults.transmit.stallAt =
          static_cast<uint32_t>(ReadNumber(t["stall_at"], where, "faults.transmit.stall_at", max));
    }
  }
}

}  // namespace

// Reads the entry key by key; io_base and irq are required, the rest optional. baseDirectory
// matters only for a relative capture path.
BoardDescription ParseBoardEntry(const nlohmann::json& entry, const std::string& where,
                                 const std::string& baseDirectory) {
  // Fail is not used here because there is no key to name yet.
  if (!entry.is_object()) throw vpc::DescriptionError(where + ": must be an object");
  RejectUnknownKeys(entry,
                    {"io_base", "irq", "node_id", "eeprom", "cable", "segment", "capture", "faults"},
                    where, "");
  BoardDescription d;
  if (!entry.contains("io_base")) Fail(where, "io_base", "missing");
  if (!entry.contains("irq")) Fail(where, "irq", "missing");
  d.ioBase = static_cast<uint16_t>(ReadNumber(entry["io_base"], where, "io_base", 0xFFFF));
  // The 32 ports must start on a 32-port boundary: 0300h passes, while 0310h leaves 10h under the
  // mask and is refused.
  if (d.ioBase & 0x1F) Fail(where, "io_base", "must be a multiple of 20h (32 ports)");
  d.irq = static_cast<uint8_t>(ReadNumber(entry["irq"], where, "irq", 0xFF));
  if (entry.contains("node_id")) {
    d.nodeId = ParseNodeId(ReadString(entry["node_id"], where, "node_id"), where);
  }
  if (entry.contains("eeprom")) {
    const auto& words = entry["eeprom"];
    if (!words.is_array()) Fail(where, "eeprom", "must be a list of words");
    // NewEepromWords copies this list into a fixed array of 64 words without checking again, so
    // this limit is what keeps that copy in bounds.
    if (words.size() > 64) Fail(where, "eeprom", "holds at most 64 words");
    for (size_t i = 0; i < words.size(); ++i) {
      d.eepromWords.push_back(static_cast<uint16_t>(
          ReadNumber(words[i], where, "eeprom[" + std::to_string(i) + "]", 0xFFFF)));
    }
  }
  if (entry.contains("cable")) {
    const std::string v = ReadString(entry["cable"], where, "cable");
    if (v == "ok") d.cable = CableState::kOk;
    else if (v == "none") d.cable = CableState::kNone;
    else if (v == "collisions") d.cable = CableState::kCollisions;
    else Fail(where, "cable", "must be \"ok\", \"none\" or \"collisions\"");
  }
  if (entry.contains("segment")) {
    d.segment = ReadString(entry["segment"], where, "segment");
    // An empty segment in the description stands for a board attached to no wire, so that state is
    // reached by leaving the key out, not by an empty string.
    if (d.segment.empty()) Fail(where, "segment", "must not be empty");
    std::string problem;
    // Only the verdict and the message are used; the URL is kept as text in the description.
    if (!ParseSegmentUrl(d.segment, &problem)) {
      throw vpc::DescriptionError(where + ".segment: " + problem);
    }
  }
  if (entry.contains("capture")) {
    d.capture = ParseCapturePath(ReadString(entry["capture"], where, "capture"), where,
                                 baseDirectory);
  }
  if (entry.contains("faults")) ParseFaults(entry["faults"], where, d.faults);
  return d;
}

// The index goes into the last two bytes: 0 gives 02:00:4C:50:00:01, 255 ends in 00:00 and 256 in
// 01:01. Addresses stay distinct for indexes 0 to 65535 and repeat beyond that. The 02h in the
// first byte is the locally administered bit, with the multicast bit clear.
std::array<uint8_t, 6> DefaultNodeId(int index) {
  return {0x02, 0x00, 0x4C, 0x50, static_cast<uint8_t>((index >> 8) & 0xFF),
          static_cast<uint8_t>((index + 1) & 0xFF)};
}

std::array<uint16_t, 64> NewEepromWords(const BoardDescription& description, int index) {
  std::array<uint16_t, 64> words;
  words.fill(0xFFFF);
  const std::array<uint8_t, 6> id = description.nodeId.value_or(DefaultNodeId(index));
  words[0] = 0x0000;
  for (int i = 0; i < 3; ++i) {
    // The lower-numbered ID byte goes into the low half: 00:20:18:12:34:56 gives the words 2000h,
    // 1218h and 5634h.
    words[1 + i] = static_cast<uint16_t>(id[2 * i] | id[2 * i + 1] << 8);
  }
  // The given words are laid over the result last, so they win over the node ID: a list of two or
  // more words replaces word 1 even when node_id was given too.
  for (size_t i = 0; i < description.eepromWords.size(); ++i) {
    words[i] = description.eepromWords[i];
  }
  return words;
}

}  // namespace lan_board
