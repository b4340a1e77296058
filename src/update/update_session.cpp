/*
 * Runs one update window and, on a second thread, the download and the replacement behind it. Run
 * blocks in the window, whose callbacks start the worker and refresh the progress; the worker
 * itself calls the window and the log too. The two sides share progress_, which carries the byte
 * counts and the stop request, and phase_, which settles whether closing the window or finishing
 * the download came first. Only the side that moves phase_ out of kDownloading by its exchange
 * goes on to stop the download or to replace the program.
 */
#include "update/update_session.h"

#include <cmath>
#include <exception>

#include "ports/update_system_port.h"
#include "ports/update_window_port.h"
#include "text/encoding.h"
#include "text/text_routines.h"
#include "update/update_paths.h"

namespace vk {

namespace {

double Percent(std::int64_t done, std::int64_t total) {
  return static_cast<double>(done) / static_cast<double>(total) * 100.0;
}

}  // namespace

UpdateSession::UpdateSession(const LatestVersionRecord& record, UpdateContext& context)
    : record_(record), context_(context) {}

// The worker uses this object's members, and destroying a std::thread that is still joinable ends
// the process, so the join has to come before the members go.
UpdateSession::~UpdateSession() {
  progress_.stop.store(true);
  if (worker_.joinable()) worker_.join();
}

std::string UpdateSession::ProgressText(std::int64_t done, std::int64_t total) {
  if (total <= 0) return Gbk("已完成：0%");
  // Rounded to the nearest whole number: 1 of 3 bytes gives 33%, 2 of 3 give 67%.
  return Gbk("已完成：") + IntToText(static_cast<int>(std::lround(Percent(done, total)))) + "%";
}

int UpdateSession::ProgressPosition(std::int64_t done, std::int64_t total) {
  return total <= 0 ? 0 : static_cast<int>(std::lround(Percent(done, total)));
}

void UpdateSession::Run() {
  UpdateWindowCallbacks callbacks;
  callbacks.opened = [this] { StartDownload(); };
  callbacks.tick = [this] { Tick(); };
  context_.window.Run(Gbk("当前版本:") + Utf8ToGbk(context_.programVersion),
                      Gbk("最新版本:") + Utf8ToGbk(record_.latestVersion), callbacks);
  // Closed before the download was complete: it stops, and start-up goes on.
  int expected = kDownloading;
  // The exchange fails when the worker has already moved on to kReplacing or kFailed; then nothing
  // is stopped or logged, and the join below waits for the worker to end.
  if (phase_.compare_exchange_strong(expected, kClosed)) {
    progress_.stop.store(true);
    context_.site.log(Gbk("更新窗口已关闭，下载已停止"));
  }
  if (worker_.joinable()) worker_.join();
}

void UpdateSession::StartDownload() {
  // A thread that has ended stays joinable until joined, so a second call starts no second
  // download. Assigning over a joinable thread would end the process.
  if (!worker_.joinable()) worker_ = std::thread([this] { Download(); });
}

void UpdateSession::Tick() {
  // Once the phase has changed, a late tick must not paint the percentage over the worker's own
  // text.
  if (phase_.load() != kDownloading) return;
  const std::int64_t total = progress_.totalBytes.load();
  const std::int64_t done = progress_.doneBytes.load();
  context_.window.SetProgressText(ProgressText(done, total));
  context_.window.SetProgressBar(ProgressPosition(done, total));
}

void UpdateSession::Download() {
  // Nothing thrown here may end the process: the update ends, the program
  // goes on under its own release (a replacement takes itself back first).
  try {
    DownloadAndReplace();
  } catch (const std::exception& fault) {
    Abandon(fault.what());
  } catch (...) {
    Abandon("unknown");
  }
}

void UpdateSession::Abandon(const std::string& fault) {
  // Set before anything that may throw, so Tick stops refreshing even if the log fails.
  phase_.store(kFailed);
  try {
    context_.site.log(Gbk("更新出错，已放弃，程序照常运行：") + Utf8ToGbk(fault));
    context_.window.UpdateAbandoned();
  } catch (...) {
    // Neither the log nor the window can be told: the thread ends quietly.
  }
}

void UpdateSession::DownloadAndReplace() {
  const UpdateFileNames names = UpdateFileNamesFor(context_.site.runDirectory, record_);
  const DownloadOutcome outcome =
      DownloadToFile(record_.downloadUrl, names.archivePath, kMaxArchiveBytes, context_.http, progress_);
  if (outcome == DownloadOutcome::Stopped) return;
  if (outcome != DownloadOutcome::Finished) {
    phase_.store(kFailed);
    context_.site.log(outcome == DownloadOutcome::TooLarge ? Gbk("更新包过大，已放弃下载") : Gbk("更新包下载失败"));
    context_.window.UpdateAbandoned();
    return;
  }
  int expected = kDownloading;
  // From here on, closing the window no longer stops anything: Run finds kReplacing and waits for
  // the replacement.
  if (!phase_.compare_exchange_strong(expected, kReplacing)) {
    context_.site.system.RemoveFile(names.archivePath);  // the window was closed just as the download ended
    return;
  }
  context_.window.SetProgressBar(101);
  context_.window.SetProgressText(Gbk("正在替换文件,请稍后..."));
  context_.window.StopTimer();
  if (!ReplaceAndRestart(record_, context_.site))
    context_.window.UpdateAbandoned();
}

}  // namespace vk
