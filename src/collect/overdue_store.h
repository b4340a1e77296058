#pragma once
// The overdue store: one file per day, office and plate kind in the data
// folder, "yyyy-MM-dd" + glbm + hpzl + ".txt", GBK entries each ended by
// "\r\n". A later click on the same day for the same office and kind loads it
// instead of asking the portal again.

#include <string>
#include <string_view>
#include <vector>

namespace vk {

class ClockPort;
class FilesPort;

// The file name: the date, then glbm and hpzl with every character a file
// name may not hold (\ / : * ? " < > | and control characters) made "_".
std::string OverdueFileName(std::string_view date, std::string_view glbm, std::string_view hpzl);

// The entries of a store file: split at "\r\n"; a last empty piece after the
// final "\r\n" is no entry, an empty line in between is an empty entry.
std::vector<std::string> OverdueEntriesFromText(std::string_view text);
// Every entry followed by "\r\n".
std::string OverdueTextFromEntries(const std::vector<std::string>& entries);

class OverdueStore {
 public:
  OverdueStore(FilesPort& files, ClockPort& clock, std::string dataFolder)
      : files_(files), clock_(clock), dataFolder_(std::move(dataFolder)) {}

  // The path of today's file (today as the clock says now).
  std::string TodaysPath(std::string_view glbm, std::string_view hpzl) const;
  // False when there is no file at path (or it cannot be read).
  bool Load(const std::string& path, std::vector<std::string>& entries) const;
  // The whole file or nothing: written to a private temporary file and
  // renamed into place, so a crash or a full disk never leaves a cut list.
  bool Save(const std::string& path, const std::vector<std::string>& entries) const;

 private:
  FilesPort& files_;
  ClockPort& clock_;
  std::string dataFolder_;
};

}  // namespace vk
