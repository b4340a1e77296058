#pragma once
// Where the program keeps its data (the daily overdue files and, by default,
// the browser profile): the run directory's "data" when the program may write
// there, as it always has, unless the program is installed; otherwise the
// user's data folder ($XDG_DATA_HOME, or ~/.local/share, then "velkarin/data").

#include <string>

namespace vk {

class App;
class FilesPort;
class SystemPort;

// The file an installation puts into <prefix>/share/velkarin beside
// <prefix>/bin; the install rules (src/CMakeLists.txt) write it.
inline constexpr const char* kInstalledMarker = "share/velkarin/installed";

// The program runs from <prefix>/bin of an installation: the marker is there.
bool RunsFromInstalledPrefix(FilesPort& files, const std::string& runDirectory);

// The chosen folder, created. When the run directory could not be used,
// note is a GBK line for the log saying where the data goes instead.
std::string ChooseDataFolder(SystemPort& system, FilesPort& files, std::string& note);

// Chooses for the app (before anything uses its data folder) and adds the
// note to the lines the start-up loader logs.
void ChooseAppDataFolder(App& app);

}  // namespace vk
