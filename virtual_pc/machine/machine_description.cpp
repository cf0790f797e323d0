#include "virtual_pc/machine/machine_description.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "virtual_pc/description/description_error.h"
#include "virtual_pc/description/description_number.h"

namespace vpc {
namespace {

using Json = nlohmann::ordered_json;

// What a PC can hold: a board sits at PCI device 10h + n of bus 0, the last
// at 1Fh; other cards' port ranges are a few on a real PC, and 64 is far
// beyond any.
constexpr size_t kMostBoards = 16;
constexpr size_t kMostIoDevices = 64;

class Checker {
 public:
  explicit Checker(std::string name) : name_(std::move(name)) {}

  // A key from the file is cut when long (a 1 MiB key name gives no 1 MiB
  // line).
  [[noreturn]] void Fail(const std::string& key, const std::string& problem) const {
    throw DescriptionError(name_ + ": " + ShortText(key, 80) + ": " + problem);
  }

  // A number by the one rule of every key (description_number.h).
  uint64_t Number(const Json& value, const std::string& key, uint64_t low, uint64_t high) const {
    // The bounds are what keep the callers' narrowing casts lossless: a value cast to uint8_t is
    // asked for with at most 0xFF.
    std::string problem;
    const std::optional<uint64_t> number = ReadDescriptionNumber(value, low, high, &problem);
    if (!number) Fail(key, problem);
    return *number;
  }

  bool Bool(const Json& value, const std::string& key) const {
    if (!value.is_boolean()) Fail(key, "must be true or false");
    return value.get<bool>();
  }

  std::string String(const Json& value, const std::string& key) const {
    if (!value.is_string()) Fail(key, "must be a string");
    return value.get<std::string>();
  }

  void Object(const Json& value, const std::string& key) const {
    if (!value.is_object()) Fail(key, "must be an object");
  }

  void Array(const Json& value, const std::string& key) const {
    if (!value.is_array()) Fail(key, "must be a list");
  }

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

void ParsePciBios(const Checker& check, const Json& value, MachineDescription& d) {
  check.Object(value, "pci_bios");
  for (const auto& [key, item] : value.items()) {
    if (key == "present") {
      d.pciBiosPresent = check.Bool(item, "pci_bios.present");
    } else if (key == "mechanism") {
      d.pciMechanism = static_cast<uint8_t>(check.Number(item, "pci_bios.mechanism", 0, 0xFF));
    } else {
      check.Fail("pci_bios." + key, "unknown key");
    }
  }
}

void ParseIoDevices(const Checker& check, const Json& value, MachineDescription& d) {
  check.Array(value, "io_devices");
  if (value.size() > kMostIoDevices) {
    check.Fail("io_devices", std::to_string(value.size()) + " port ranges; at most " +
                                 std::to_string(kMostIoDevices) + " are taken");
  }
  for (size_t i = 0; i < value.size(); ++i) {
    const std::string where = "io_devices[" + std::to_string(i) + "]";
    const Json& entry = value[i];
    check.Object(entry, where);
    PortRange range;
    bool haveBase = false;
    bool haveSize = false;
    for (const auto& [key, item] : entry.items()) {
      if (key == "base") {
        range.base = static_cast<uint16_t>(check.Number(item, where + ".base", 0, 0xFFFF));
        haveBase = true;
      } else if (key == "size") {
        range.size = static_cast<uint32_t>(check.Number(item, where + ".size", 1, 0xFF00));
        haveSize = true;
      } else if (key == "values") {
        const std::string values = where + ".values";
        check.Array(item, values);
        if (item.empty()) check.Fail(values, "must hold at least one value");
        for (size_t v = 0; v < item.size(); ++v) {
          range.values.push_back(static_cast<uint8_t>(
              check.Number(item[v], values + "[" + std::to_string(v) + "]", 0, 0xFF)));
        }
      } else {
        check.Fail(where + "." + key, "unknown key");
      }
    }
    if (!haveBase) check.Fail(where + ".base", "missing");
    if (!haveSize) check.Fail(where + ".size", "missing");
    if (range.base + range.size > 0x10000) {
      check.Fail(where + ".size", "the range runs past port 0xFFFF");
    }
    if (range.base < 0x100) {
      // 8259s, keyboard controller, port 61h...: no card can answer there.
      check.Fail(where + ".base", "ports below 0x100 belong to the system board");
    }
    if (range.values.size() > range.size) {
      check.Fail(where + ".values", std::to_string(range.values.size()) + " values for " +
                                        std::to_string(range.size) + " ports");
    }
    d.ioDevices.push_back(range);
  }
}

void ParseDrives(const Checker& check, const Json& value, const std::string& baseDirectory,
                 MachineDescription& d) {
  check.Object(value, "drives");
  // The key replaces the drives instead of adding to them. An empty object leaves the map empty,
  // and MachineImpl then makes the state directory's hard disk drive C.
  d.drives.clear();
  for (const auto& [key, item] : value.items()) {
    const std::string where = "drives." + key;
    std::string letter = key;
    // Both "c" and "c:" come to 'C', so two different JSON keys can mean one drive; the check for
    // a drive given twice therefore looks at the letter, not the key.
    if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) {
      check.Fail(where, "a drive is a letter A-Z");
    }
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
    if (d.drives.count(drive)) check.Fail(where, "drive given twice");
    std::string folder = check.String(item, where);
    // An empty path counts as relative and would otherwise quietly become the base directory
    // itself.
    if (folder.empty()) check.Fail(where, "empty folder name");
    std::filesystem::path path(folder);
    if (path.is_relative()) path = std::filesystem::path(baseDirectory) / path;
    std::error_code error;
    // A missing folder is the usual slip (the description was copied
    // without it): say so, so that the user knows to make it.
    if (!std::filesystem::exists(path, error)) {
      check.Fail(where, "\"" + path.string() + "\" does not exist");
    }
    if (!std::filesystem::is_directory(path, error)) {
      check.Fail(where, "\"" + path.string() + "\" is not a folder");
    }
    // Stored absolute, so that a later change of the host's current directory does not move the
    // drive.
    d.drives[drive] = std::filesystem::absolute(path, error).lexically_normal().string();
  }
}

void ParseEnvironment(const Checker& check, const Json& value, MachineDescription& d) {
  check.Object(value, "env");
  d.environment.clear();
  for (const auto& [key, item] : value.items()) {
    const std::string where = "env." + key;
    // The entry is stored as NAME=text, where an '=' inside the name would move the point at which
    // the two are split.
    if (key.empty() || key.find('=') != std::string::npos) {
      check.Fail(where, "a variable name must be non-empty and without '='");
    }
    const std::string text = check.String(item, where);
    // The 1 is for the '=': PATH with 250 characters makes 4 + 1 + 250 = 255 and passes, one more
    // is refused.
    if (key.size() + 1 + text.size() > 255) check.Fail(where, "longer than DOS allows");
    d.environment.push_back(key + "=" + text);
  }
}

// Where the parser stands, as a key path ("boards[0].irq"), so that what the
// JSON library refuses while reading a value (a number it cannot hold) is
// named by its key like every other problem.
class KeyPath {
 public:
  void Open(bool array) { frames_.push_back({array, {}, 0}); }
  void Key(const std::string& key) {
    if (!frames_.empty()) frames_.back().key = key;
  }
  void Close() {
    if (!frames_.empty()) frames_.pop_back();
    Value();
  }
  void Value() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().elements;
  }
  size_t Depth() const { return frames_.size(); }

  // Empty at the top level.
  std::string Text() const {
    std::string text;
    for (const Frame& f : frames_) {
      if (f.array) {
        text += "[" + std::to_string(f.elements) + "]";
      } else if (!f.key.empty() || !text.empty()) {
        text += (text.empty() ? "" : ".") + ShortText(f.key);
      }
    }
    return text;
  }

 private:
  struct Frame {
    bool array;
    std::string key;
    size_t elements;
  };
  std::vector<Frame> frames_;
};

// The library's message without its "[json.exception.parse_error.101] ".
std::string LibraryMessage(const nlohmann::json::exception& e) {
  std::string what = e.what();
  const size_t at = what.find("] ");
  return at == std::string::npos ? what : what.substr(at + 2);
}

// The deepest a description goes is four levels (boards[0].faults.wire.
// drop_every); whatever goes much deeper is refused as it is read, before
// anything walks the value recursively and runs out of stack.
constexpr size_t kDeepestNesting = 32;

// Builds the value as the library's own reader does, event by event, and
// keeps the key path and the depth on the way. (The library's reader with
// a callback looks through the whole enclosing list after every object it
// ends, which makes a list of many small objects cost quadratic time: 1 MiB
// of "{}" took minutes.)
class DescriptionReader {
 public:
  DescriptionReader(Json& result, const std::string& name) : dom_(result, true), name_(name) {}

  bool null() { return Scalar(dom_.null()); }
  bool boolean(bool value) { return Scalar(dom_.boolean(value)); }
  bool number_integer(Json::number_integer_t value) { return Scalar(dom_.number_integer(value)); }
  bool number_unsigned(Json::number_unsigned_t value) {
    return Scalar(dom_.number_unsigned(value));
  }
  bool number_float(Json::number_float_t value, const std::string& text) {
    return Scalar(dom_.number_float(value, text));
  }
  bool string(std::string& value) { return Scalar(dom_.string(value)); }
  bool binary(Json::binary_t& value) { return Scalar(dom_.binary(value)); }
  bool start_object(std::size_t elements) {
    Deeper();
    path_.Open(false);
    return dom_.start_object(elements);
  }
  bool key(std::string& key) {
    path_.Key(key);
    return dom_.key(key);
  }
  bool end_object() {
    path_.Close();
    return dom_.end_object();
  }
  bool start_array(std::size_t elements) {
    Deeper();
    path_.Open(true);
    return dom_.start_array(elements);
  }
  bool end_array() {
    path_.Close();
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Exception& e) {
    throw e;
  }

  const KeyPath& Path() const { return path_; }

 private:
  bool Scalar(bool kept) {
    path_.Value();
    return kept;
  }
  void Deeper() {
    if (path_.Depth() >= kDeepestNesting) {
      throw DescriptionError(name_ + ": nested more than " + std::to_string(kDeepestNesting) +
                             " levels deep");
    }
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::string name_;
  KeyPath path_;
};

Json ParseJson(const std::string& json, const std::string& name) {
  Json result;
  DescriptionReader reader(result, name);
  try {
    Json::sax_parse(json, &reader);
    return result;
  } catch (const nlohmann::json::parse_error& e) {
    throw DescriptionError(name + ": not valid JSON: " + LibraryMessage(e));
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double ("1e400"): the library names the
    // token between quotes.
    std::string problem = LibraryMessage(e);
    const size_t open = problem.find('\'');
    const size_t close = problem.rfind('\'');
    if (open != std::string::npos && close > open) {
      problem = ShortText(problem.substr(open + 1, close - open - 1)) + " is out of range";
    }
    const std::string key = reader.Path().Text();
    throw DescriptionError(name + ": " + (key.empty() ? "" : key + ": ") + problem);
  }
}

}  // namespace

MachineDescription ParseMachineDescription(const std::string& json, const std::string& name,
                                           const std::string& baseDirectory) {
  const Checker check(name);
  const Json root = ParseJson(json, name);
  if (!root.is_object()) throw DescriptionError(name + ": the description must be a JSON object");

  MachineDescription d;
  for (const auto& [key, value] : root.items()) {
    if (key == "$schema") {
      // Where an editor finds the schema that checks the description.
      check.String(value, key);
    } else if (key == "video_mode") {
      d.videoMode = static_cast<uint8_t>(check.Number(value, key, 0, 0x13));
    } else if (key == "pci_bios") {
      ParsePciBios(check, value, d);
    } else if (key == "boards") {
      check.Array(value, key);
      if (value.size() > kMostBoards) {
        check.Fail(key, std::to_string(value.size()) + " boards; a PC has room for " +
                            std::to_string(kMostBoards) + " (PCI devices 10h-1Fh)");
      }
      for (size_t i = 0; i < value.size(); ++i) {
        const nlohmann::json entry = nlohmann::json::parse(value[i].dump());
        const std::string where = "boards[" + std::to_string(i) + "]";
        auto board = lan_board::ParseBoardDescription(entry, name + ": " + where, baseDirectory);
        // Two boards writing one capture file would spoil it.
        for (size_t k = 0; k < d.boards.size(); ++k) {
          if (!board->capture.empty() && d.boards[k]->capture == board->capture) {
            check.Fail(where + ".capture", "the same file as boards[" + std::to_string(k) + "]");
          }
        }
        d.boards.push_back(std::move(board));
      }
    } else if (key == "io_devices") {
      ParseIoDevices(check, value, d);
    } else if (key == "drives") {
      ParseDrives(check, value, baseDirectory, d);
    } else if (key == "cwd") {
      d.cwd = check.String(value, key);
    } else if (key == "env") {
      ParseEnvironment(check, value, d);
    } else if (key == "ticks") {
      d.ticks = static_cast<uint32_t>(check.Number(value, key, 0, kTicksPerDay - 1));
    } else {
      check.Fail(key, "unknown key");
    }
  }
  return d;
}

}  // namespace vpc
