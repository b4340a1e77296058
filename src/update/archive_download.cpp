/*
 * Fetches a URL into a temporary file and gives it the wanted name only once it is complete.
 * DownloadToFile clears the counters, creates the partial file and hands it to Transfer, which
 * runs the request with libcurl; OnBody and OnProgress are called back meanwhile and share one
 * Sink. Afterwards the data is flushed, synced, closed and renamed, in that order. The target path
 * itself is changed only by the rename.
 */
#include "update/archive_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "web/curl_transfer_rules.h"

namespace vk {

namespace {

// Carries the file and limit into the callbacks and the cause of a refusal back out, since libcurl
// reports either refusal by OnBody as the same write error.
struct Sink {
  std::FILE* file = nullptr;
  std::int64_t maxBytes = 0;
  DownloadProgress* progress = nullptr;
  bool tooLarge = false;
  bool writeFailed = false;
};

// libcurl takes a return value other than n as an error and ends the transfer; for an empty block
// 0 would mean success, hence the 1. The limit is checked before the write: with a limit of 100
// and 90 done, a block of 10 is written and one of 11 is refused whole.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  const std::int64_t done = sink->progress->doneBytes.load() + static_cast<std::int64_t>(n);
  if (done > sink->maxBytes) {
    sink->tooLarge = true;
    return n == 0 ? 1 : 0;
  }
  if (std::fwrite(data, 1, n, sink->file) != n) {
    sink->writeFailed = true;
    return n == 0 ? 1 : 0;
  }
  sink->progress->doneBytes.store(done);
  return n;
}

// The answer's length becomes known with its headers; a stop request is
// noticed here within a second even while no data comes.
int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<Sink*>(user);
  if (total > 0) sink->progress->totalBytes.store(static_cast<std::int64_t>(total));
  return sink->progress->stop.load() ? 1 : 0;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
// DownloadToFile normally releases the stream and calls fclose itself, because a deleter cannot
// report a failed close.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

DownloadOutcome Transfer(const std::string& url, std::FILE* file, std::int64_t maxBytes,
                         const HttpClientSettings& client, DownloadProgress& progress) {
  InitialiseCurlOnce();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return DownloadOutcome::Failed;
  const bool secure = url.starts_with("https://");
  Sink sink{file, maxBytes, &progress};
  CURL* h = curl.get();
  bool ok = true;
  // One failed option keeps ok false whatever follows, so no request goes out with a setting
  // missing.
  auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(ApplyTransferRules(h, secure, client.proxy, client) ? CURLE_OK : CURLE_FAILED_INIT);
  set(curl_easy_setopt(h, CURLOPT_URL, url.c_str()));
  set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes)));
  set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody));
  set(curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink));
  set(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  set(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress));
  set(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink));
  // An error page must not be taken for the archive.
  set(curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L));
  if (!ok) return DownloadOutcome::Failed;

  const CURLcode result = curl_easy_perform(h);
  // A stop reaches result only as an aborted transfer, so the flags are asked before result is
  // judged as a plain failure.
  if (progress.stop.load()) return DownloadOutcome::Stopped;
  if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED) return DownloadOutcome::TooLarge;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // CURLOPT_FAILONERROR covers statuses from 400 up; others, such as 204, are turned down here.
  if (result != CURLE_OK || status != 200 || sink.writeFailed) return DownloadOutcome::Failed;
  // Moves stdio's buffer to the descriptor, without which the caller's fsync would miss the tail
  // of the data.
  return std::fflush(file) == 0 ? DownloadOutcome::Finished : DownloadOutcome::Failed;
}

}  // namespace

// Staying in the same folder lets the rename work within one file system. "/a/b.zip" gives "/a/"
// plus the name, "b.zip" the bare name.
std::string PartialDownloadPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kPartialDownloadName;
}

DownloadOutcome DownloadToFile(const std::string& url, const std::string& path, std::int64_t maxBytes,
                               const HttpClientSettings& client, DownloadProgress& progress) {
  // stop is not cleared, so a request made before the call still counts.
  progress.totalBytes.store(0);
  progress.doneBytes.store(0);
  const std::string partial = PartialDownloadPath(path);
  // One left by a kill, or planted: the name itself goes (unlink follows no
  // link), and a new file takes it that no one else can have made.
  ::unlink(partial.c_str());
  DownloadOutcome outcome = DownloadOutcome::Failed;
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "wb"));
    // The stream owns the descriptor only if fdopen succeeded.
    if (!file) ::close(fd);
    if (file) outcome = Transfer(url, file.get(), maxBytes, client, progress);
    if (file && outcome == DownloadOutcome::Finished && ::fsync(::fileno(file.get())) != 0)
      outcome = DownloadOutcome::Failed;
    // The outcome is tested last so that the stream is closed after a failure too.
    if (file && std::fclose(file.release()) != 0 && outcome == DownloadOutcome::Finished)
      outcome = DownloadOutcome::Failed;
  }
  // The rename replaces whatever bears the archive's name, a link included,
  // without writing through it.
  if (outcome == DownloadOutcome::Finished && ::rename(partial.c_str(), path.c_str()) != 0)
    outcome = DownloadOutcome::Failed;
  if (outcome != DownloadOutcome::Finished) ::unlink(partial.c_str());
  return outcome;
}

}  // namespace vk
