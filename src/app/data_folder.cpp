#include "app/data_folder.h"

#include <cstdlib>

#include "app/app.h"
#include "text/encoding.h"

namespace vk {

namespace {

// A folder exists and takes files: a small marker written whole proves both.
bool CanWriteInto(SystemPort& system, FilesPort& files, const std::string& folder) {
  if (!system.IsDirectory(folder) && !system.CreateDirectories(folder)) return false;
  return files.WriteWholeFile(folder + "/.velkarin-writable", "");
}

std::string UserDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

}  // namespace

std::string ChooseDataFolder(SystemPort& system, FilesPort& files, std::string& note) {
  note.clear();
  const std::string runData = system.RunDirectory() + "/data";
  if (CanWriteInto(system, files, runData)) return runData;
  const std::string userData = UserDataHome() + "/velkarin/data";
  if (!system.IsDirectory(userData)) system.CreateDirectories(userData);
  // Paths are UTF-8 bytes; the log is GBK.
  note = Gbk("程序目录不可写，数据保存到：") + Utf8ToGbk(userData);
  return userData;
}

void ChooseAppDataFolder(App& app) {
  std::string note;
  app.SetDataFolder(ChooseDataFolder(app.System(), app.Files(), note));
  if (note.empty()) return;
  std::vector<std::string> notes = app.SettingsNotes();
  notes.push_back(note);
  app.SetSettingsNotes(std::move(notes));
}

}  // namespace vk
