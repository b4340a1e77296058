/*
 * Keeps what the program remembers of past updates in one small JSON file in the data folder.
 * Reading never reports a failure: a file that is missing, damaged or not an object gives the
 * default state.
 */
#include "update/update_state.h"

#include <nlohmann/json.hpp>

#include "ports/files_port.h"
#include "update/json_member.h"

namespace vk {

namespace {

std::string StatePath(const std::string& dataFolder) { return dataFolder + "/" + kUpdateStateFile; }

}  // namespace

UpdateState ReadUpdateState(FilesPort& files, const std::string& dataFolder) {
  std::string text;
  UpdateState state;
  if (!files.ReadWholeFile(StatePath(dataFolder), text)) return state;
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return state;
  // A serial that is missing or not a whole number leaves the default, and the other members are
  // still read.
  if (auto serial = doc.find("highestSerial"); serial != doc.end() && serial->is_number_integer())
    state.highestSerial = serial->get<std::int64_t>();
  ReadTextMember(doc, "appliedSha256", state.appliedSha256);
  ReadTextMember(doc, "refusedSha256", state.refusedSha256);
  return state;
}

bool WriteUpdateState(FilesPort& files, const std::string& dataFolder, const UpdateState& state) {
  // The ordered type keeps the members in this order in the file. dump throws when a text is not
  // valid UTF-8.
  const nlohmann::ordered_json doc{{"highestSerial", state.highestSerial}, {"appliedSha256", state.appliedSha256},
                                        {"refusedSha256", state.refusedSha256}};
  return files.WriteWholeFile(StatePath(dataFolder), doc.dump(2) + "\n");
}

}  // namespace vk
