#pragma once
// The archive's download: streamed straight into a file (never held in
// memory) over libcurl with the HTTP engine's rules (http and https only,
// certificates verified, no downgrade by redirect, the connect and no-data
// time-outs and the proxy of the settings), a size limit, progress counters
// another thread may read, and a stop flag.

#include <atomic>
#include <cstdint>
#include <string>

#include "web/http_client_settings.h"

namespace vk {

struct DownloadProgress {
  std::atomic<std::int64_t> totalBytes{0};  // 0 until the answer's length is known
  std::atomic<std::int64_t> doneBytes{0};
  std::atomic<bool> stop{false};            // set by anyone: the download ends as failed
};

enum class DownloadOutcome {
  Finished,   // a 200 answer, all of it written
  Failed,     // no answer, not 200, cut short, a write that failed
  TooLarge,   // over maxBytes (announced or received)
  Stopped,    // progress.stop was set
};

// The download goes into this file beside the archive first: created new
// (never an existing file, never through a link), renamed to the archive's
// name when complete. A kill leaves it behind; the next start removes it.
inline constexpr const char* kPartialDownloadName = ".velkarin-update-download";

// kPartialDownloadName in path's folder.
std::string PartialDownloadPath(const std::string& path);

// Writes the answer body of a GET of url to path (created or replaced,
// through PartialDownloadPath(path)). On anything but Finished neither file
// is left.
DownloadOutcome DownloadToFile(const std::string& url, const std::string& path, std::int64_t maxBytes,
                               const HttpClientSettings& client, DownloadProgress& progress);

}  // namespace vk
