// A tiny stand-in for the program, built twice (as the old and the new
// release) for the update tests: it runs the update step exactly as the
// program does at start (an interrupted update completed or taken back, the
// record fetched and vetted, the data folder and the installed marker as the
// program finds them), with a window that has no user, and then notes in its
// run directory that it ran, and which version it is.
//
// Settings come from the settings file ($XDG_CONFIG_HOME/velkarin/...), which
// the new release started by the update finds too. Lines go to probe-log.txt
// in the run directory (UTF-8).

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "app/data_folder.h"
#include "app/settings.h"
#include "ports/message_box_port.h"
#include "platform/posix/files.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_update_system.h"
#include "platform/posix/settings_file.h"
#include "ports/update_window_port.h"
#include "text/encoding.h"
#include "update/update_start.h"
#include "web/http_request.h"

#ifndef PROBE_VERSION
#error PROBE_VERSION names the release this build stands for
#endif

namespace {

std::string runDirectory;
std::mutex logMutex;

void Log(const std::string& utf8) {
  std::lock_guard lock(logMutex);
  if (std::FILE* f = std::fopen((runDirectory + "/probe-log.txt").c_str(), "a")) {
    std::fprintf(f, "[%s] %s\n", PROBE_VERSION, utf8.c_str());
    std::fclose(f);
  }
}

class ConsoleMessages : public vk::MessageBoxPort {
 public:
  int ShowMessage(const std::string& text, int, int, const std::string& title, bool) override {
    Log("message " + vk::GbkToUtf8(title) + " " + vk::GbkToUtf8(text));
    return vk::kAnswerOk;
  }
};

// The update window without a user: its timer is a wait of 100 ms; every
// change of its progress text is logged; it closes when the update is over
// without having ended the process.
class UnattendedWindow : public vk::UpdateWindowPort {
 public:
  void Run(const std::string& current, const std::string& latest, const vk::UpdateWindowCallbacks& callbacks) override {
    Log("window " + vk::GbkToUtf8(current) + " " + vk::GbkToUtf8(latest));
    callbacks.opened();
    std::unique_lock lock(mutex_);
    while (!abandoned_) {
      const bool ticking = timer_;
      lock.unlock();
      if (ticking) callbacks.tick();
      lock.lock();
      changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return abandoned_; });
    }
    Log("window closed");
  }
  void SetProgressText(const std::string& text) override {
    std::lock_guard lock(mutex_);
    if (text != lastText_) Log("progress " + vk::GbkToUtf8(text));
    lastText_ = text;
  }
  void SetProgressBar(int) override {}
  void StopTimer() override {
    std::lock_guard lock(mutex_);
    timer_ = false;
  }
  void UpdateAbandoned() override {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool abandoned_ = false;
  bool timer_ = true;
  std::string lastText_;
};

}  // namespace

int main() {
  vk::PosixSystem system;
  vk::PosixFiles files;
  runDirectory = system.RunDirectory();
  Log("started");
  const vk::Settings settings = vk::LoadSettingsFile(vk::SettingsFilePath()).settings;
  const vk::UpdateLog log = [](const std::string& gbk) { Log("log " + vk::GbkToUtf8(gbk)); };
  std::string note;
  const std::string dataFolder = vk::ChooseDataFolder(system, files, note);
  ConsoleMessages messages;
  UnattendedWindow window;
  vk::PosixUpdateSystem updateSystem;
  vk::UpdateContext context{.programVersion = PROBE_VERSION,
                            .installed = vk::RunsFromInstalledPrefix(files, runDirectory),
                            .http = settings.http,
                            .messages = messages,
                            .window = window,
                            .site = {runDirectory, dataFolder, updateSystem, files, log}};
  const vk::UpdateSource source{
      settings.updateSourceUrl, settings.updatePublicKey, settings.updateCheckWaitSeconds,
      [http = settings.http](const std::string& url) { return vk::SendHttpRequest(url, {.client = &http}); }};
  vk::UpdateAtStart(source, std::time(nullptr), context,
                    [](const std::string& notice) { Log("notice " + notice); });
  // Still here: no update took place, and this release goes on running.
  vk::WriteWholeFile(runDirectory + "/ran-" PROBE_VERSION, PROBE_VERSION);
  Log("running on");
  return 0;
}
