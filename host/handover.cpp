/*
 * Carries a Handover between runs as one CBOR record in the state directory's file store. Saving
 * flattens the struct into a JSON object and loading rebuilds it name by name, so a field added or
 * renamed on one side must change on the other.
 */
#include "host/handover.h"

#include <nlohmann/json.hpp>

#include "virtual_pc/core/file_store.h"

namespace host {
namespace {
constexpr const char* kKey = "handover";
}

std::string HandoverPath(const std::string& stateDirectory) {
  return vpc::FileStore(stateDirectory).PathFor(kKey);
}

void SaveHandover(const std::string& stateDirectory, const Handover& h) {
  nlohmann::json j;
  j["startedBy"] = h.startedBy;
  j["description"] = h.source.json;
  j["name"] = h.source.name;
  j["base"] = h.source.baseDirectory;
  j["script"] = {{"next", h.script.next}, {"due", h.script.due}, {"afterWait", h.script.afterWait}};
  j["end"] = static_cast<int>(h.end);
  j["status"] = h.status;
  nlohmann::json parts = nlohmann::json::object();
  // Stored as a CBOR byte string; a plain vector would become an array of numbers, which
  // get_binary() refuses on loading.
  for (const auto& [key, blob] : h.snapshot) parts[key] = nlohmann::json::binary(blob);
  j["snapshot"] = parts;
  vpc::FileStore(stateDirectory).Save(kKey, nlohmann::json::to_cbor(j));
}

std::optional<Handover> LoadHandover(const std::string& stateDirectory) {
  const std::optional<std::vector<uint8_t>> bytes = vpc::FileStore(stateDirectory).Load(kKey);
  if (!bytes) return std::nullopt;
  // Truncated CBOR, trailing bytes, a missing name and a wrong type all throw from the json
  // library, so a damaged record gives nothing, just like an absent one.
  try {
    const nlohmann::json j = nlohmann::json::from_cbor(*bytes);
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
