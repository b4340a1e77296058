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

bool RunsFromInstalledPrefix(FilesPort& files, const std::string& runDirectory) {
  std::string marker;
  return files.ReadWholeFile(runDirectory + "/../" + kInstalledMarker, marker);
}

std::string ChooseDataFolder(SystemPort& system, FilesPort& files, std::string& note) {
  note.clear();
  const std::string runDirectory = system.RunDirectory();
  // An installed program never keeps data beside itself, even where it could
  // (run as root, or from a prefix the user owns).
  const bool installed = RunsFromInstalledPrefix(files, runDirectory);
  const std::string runData = runDirectory + "/data";
  if (!installed && CanWriteInto(system, files, runData)) return runData;
  const std::string userData = UserDataHome() + "/velkarin/data";
  if (!system.IsDirectory(userData)) system.CreateDirectories(userData);
  // Paths are UTF-8 bytes; the log is GBK. For an installed program this is
  // the usual place and not worth a line.
  if (!installed) note = Gbk("程序目录不可写，数据保存到：") + Utf8ToGbk(userData);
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
