#pragma once
// Where an update takes place and what it may touch: the run directory (the
// running program's folder), the data folder that remembers past updates,
// the system's files and processes, and the operation log.

#include <functional>
#include <string>

namespace vk {

class FilesPort;
class UpdateSystemPort;

// A GBK line for the operation log.
using UpdateLog = std::function<void(const std::string& line)>;

struct UpdateSite {
  std::string runDirectory;  // no trailing "/"
  std::string dataFolder;    // holds update-state.json
  UpdateSystemPort& system;  // renames, links, removals, starting the new program
  FilesPort& files;          // the journal and the state, each written whole and atomically
  UpdateLog log;
};

}  // namespace vk
