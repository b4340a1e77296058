#pragma once
// What this installation remembers of its updates, in one small file of the
// data folder: the highest serial of a record it has accepted (a record with a
// lower one is an old record served again, a replay) and the SHA-256 of the
// archive it applied last (the same archive is never applied twice, so a
// release whose program reports another version than its record cannot
// update at every start), and that of the archive it refused last for what it
// holds (not downloaded again at every start).

#include <cstdint>
#include <string>

namespace vk {

class FilesPort;

inline constexpr const char* kUpdateStateFile = "update-state.json";

struct UpdateState {
  std::int64_t highestSerial = 0;  // 0: no record accepted yet
  std::string appliedSha256;       // empty: no archive applied yet
  std::string refusedSha256;       // the archive refused last for what it holds; empty: none
};

// The remembered state; the empty state when there is none or it cannot be read.
UpdateState ReadUpdateState(FilesPort& files, const std::string& dataFolder);

// Written whole through a temporary file and a rename, so a crash leaves the
// old state or the new one; false when it could not be written.
bool WriteUpdateState(FilesPort& files, const std::string& dataFolder, const UpdateState& state);

}  // namespace vk
