#include "cli/command_output.h"

#include "platform/posix/files.h"

namespace vk::cli {

bool WriteCommandOutput(const std::string& name, const std::string& bytes, std::ostream& out) {
  if (name != kStandardOutputName) return WriteOutputFile(name, bytes);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace vk::cli
