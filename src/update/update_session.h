#pragma once
// One update window's life: the download on a thread of its own, the
// window's 100 ms progress display, the replacement when the download is
// complete, and stopping the download when the window is closed first.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "update/archive_download.h"
#include "update/update_check.h"

namespace vk {

// Downloads beyond this are refused (a release is a few megabytes).
inline constexpr std::int64_t kMaxArchiveBytes = std::int64_t{512} << 20;

class UpdateSession {
 public:
  UpdateSession(const LatestVersionRecord& record, UpdateContext& context);
  ~UpdateSession();
  UpdateSession(const UpdateSession&) = delete;
  UpdateSession& operator=(const UpdateSession&) = delete;

  // Opens the window and returns once it is closed and the download has ended.
  void Run();

  // The progress text and bar position for bytes done of total (0: unknown).
  static std::string ProgressText(std::int64_t done, std::int64_t total);
  static int ProgressPosition(std::int64_t done, std::int64_t total);

 private:
  enum Phase : int { kDownloading, kReplacing, kClosed, kFailed };

  void StartDownload();
  void Download();            // the download's thread: nothing thrown leaves it
  void DownloadAndReplace();
  void Abandon(const std::string& fault);
  void Tick();

  const LatestVersionRecord record_;
  UpdateContext& context_;
  DownloadProgress progress_;
  std::atomic<int> phase_{kDownloading};
  std::thread worker_;
};

}  // namespace vk
