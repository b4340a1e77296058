/*
 * Writes a command's result either through the given stream or to a named file. Names are compared
 * by the file behind them, so that different spellings of standard output lead to the same stream.
 */
#include "cli/command_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/posix/files.h"

namespace vk::cli {

namespace {

// The device and inode a name stands for (links followed; "-" is standard
// output), none for a name of no file yet.
std::optional<std::pair<dev_t, ino_t>> FileOf(const std::string& name) {
  struct stat st {};
  const int rc = name == kStandardOutputName ? ::fstat(STDOUT_FILENO, &st) : ::stat(name.c_str(), &st);
  if (rc != 0) return std::nullopt;
  // Both numbers are needed, as inode numbers are unique only within one device.
  return std::make_pair(st.st_dev, st.st_ino);
}

}  // namespace

bool SameOutputFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto fileA = FileOf(a), fileB = FileOf(b);
  // When just one of the names exists, the optionals differ and the answer is false.
  if (fileA || fileB) return fileA == fileB;
  // Neither file exists yet, so paths are compared: "a.txt" and "./a.txt" become the same absolute
  // path. A failed resolution counts as different.
  std::error_code ecA, ecB;
  const auto pathA = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ecA);
  const auto pathB = std::filesystem::weakly_canonical(std::filesystem::absolute(b), ecB);
  return !ecA && !ecB && pathA == pathB;
}

bool IsStandardOutput(const std::string& name) {
  return name == kStandardOutputName || OwnDescriptorNamed(name) == STDOUT_FILENO ||
         SameOutputFile(name, kStandardOutputName);
}

bool WriteCommandOutput(const std::string& name, const std::string& bytes, std::ostream& out) {
  if (!IsStandardOutput(name)) return WriteOutputFile(name, bytes);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Brings a delayed write error into the stream's state before it is tested.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace vk::cli
