/*
 * Moves a run's state between parent and child programs as one CBOR record in a FileStore. Saving
 * lays the fields out in a JSON tree and stores it under a fixed key; loading limits size and
 * nesting, then reads the fields back by the same names, so both sides must change together.
 * Content that does not parse or fit ends as nullopt, not as an exception.
 */
#include "host/session/handover.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "virtual_pc/files/file_store.h"

namespace host {
namespace {

constexpr const char* kKey = "handover";

// The description (at most 1 MiB, kept as text) and the machine's snapshot
// (some 50 KB), with room to spare.
constexpr size_t kLargestHandover = 2 << 20;

// The hand-over is two levels deep (snapshot parts, the script's place);
// the CBOR reader descends recursively, so a file nested deeper than this
// is refused before it can exhaust the stack.
constexpr size_t kDeepestNesting = 8;

// The library's own tree builder, stopped at kDeepestNesting.
class ShallowCbor : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
  // The false turns off throwing: a parse error is recorded in the base class and ends the parse.
  explicit ShallowCbor(nlohmann::json& result) : Base(result, false) {}
  bool start_object(std::size_t elements) { return Deeper() && Base::start_object(elements); }
  bool start_array(std::size_t elements) { return Deeper() && Base::start_array(elements); }
  // Closing takes a container off the count, so siblings do not add up: "script" brings depth_
  // from 1 to 2 and back before "snapshot" opens.
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }

 private:
  // Eight containers may be open at once; the ninth makes depth_ 9, and the false returned stops
  // the parser.
  bool Deeper() { return ++depth_ <= kDeepestNesting; }
  size_t depth_ = 0;
};

}  // namespace

std::string HandoverPath(const std::string& stateDirectory) {
  return vpc::FileStore(stateDirectory).PathFor(kKey);
}

void SaveHandover(const std::string& stateDirectory, const Handover& h) {
  vpc::FileStore state(stateDirectory);
  SaveHandover(state, h);
}

std::optional<Handover> LoadHandover(const std::string& stateDirectory) {
  vpc::FileStore state(stateDirectory);
  return LoadHandover(state);
}

void SaveHandover(vpc::FileStore& state, const Handover& h) {
  nlohmann::json j;
  j["startedBy"] = h.startedBy;
  j["description"] = h.source.json;
  j["name"] = h.source.name;
  j["base"] = h.source.baseDirectory;
  j["script"] = {{"next", h.script.next}, {"due", h.script.due}, {"afterWait", h.script.afterWait}};
  // Stored as the enumerator's number, so the order in ChildEnd is part of the format. A parent
  // saves kRunning (0); if it reads that back, the child never handed the machine over, and
  // RunChild restores nothing.
  j["end"] = static_cast<int>(h.end);
  j["status"] = h.status;
  nlohmann::json parts = nlohmann::json::object();
  // A blob becomes a CBOR byte string, not an array of numbers; get_binary on loading accepts
  // nothing else.
  for (const auto& [key, blob] : h.snapshot) parts[key] = nlohmann::json::binary(blob);
  j["snapshot"] = parts;
  state.Save(kKey, nlohmann::json::to_cbor(j));
}

std::optional<Handover> LoadHandover(vpc::FileStore& state) {
  std::optional<std::vector<uint8_t>> bytes;
  try {
    bytes = state.Load(kKey, kLargestHandover);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  try {
    nlohmann::json j;
    ShallowCbor builder(j);
    // Both tests count: a refusal for depth makes sax_parse return false without marking the
    // builder as errored.
    if (!nlohmann::json::sax_parse(*bytes, &builder, nlohmann::json::input_format_t::cbor) ||
        builder.is_errored()) {
      return std::nullopt;
    }
    // A missing key or a wrong type throws below, so a half-filled Handover is never returned.
    Handover h;
    h.startedBy = j.at("startedBy").get<std::string>();
    h.source.json = j.at("description").get<std::string>();
    h.source.name = j.at("name").get<std::string>();
    h.source.baseDirectory = j.at("base").get<std::string>();
    h.script.next = j.at("script").at("next").get<size_t>();
    h.script.due = j.at("script").at("due").get<vpc::Nanoseconds>();
    h.script.afterWait = j.at("script").at("afterWait").get<bool>();
    h.end = static_cast<ChildEnd>(j.at("end").get<int>());
    h.status = j.at("status").get<int>();
    for (const auto& [key, value] : j.at("snapshot").items()) {
      h.snapshot[key] = value.get_binary();
    }
    return h;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace host
