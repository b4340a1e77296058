// start_bench: how long the window program takes from exec to its main window
// being mapped on the display for good, the moment a user first sees the
// window they will use. Starts the real program several times, each with a
// fresh home of its own (as a new user's first start), and watches the X
// server for map notices of windows with the main window's title: the time
// is that of the window that then stays mapped, and each run also prints how
// many such windows were mapped (1 unless a window was replaced by another).
// Prints every run and the median. Goal: a median of 400 ms or less.
//
// Usage (on an X display, e.g. under xvfb-run -a):
//   start_bench [runs] [program]   (defaults: 5 runs, the velkarin built alongside)

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kMainWindowTitle[] = "Velkarin查号软件";
constexpr int kWaitForWindowMs = 60000;  // a generous bound: a start never takes this long
constexpr int kWaitForExitMs = 30000;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A fresh home with the folders the toolkit, the browser engine and the
// program write to, all inside it, and a copy of the program in its own
// folder: a program run from where it was built keeps its data beside itself,
// and every run must start as a new user's first start does. Removed with
// the object.
class ScratchHome {
 public:
  ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "start-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  // The program copied into the home's own folder; empty when that failed.
  std::string CopyOfProgram(const std::string& program) const {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_) / "program";
    const std::filesystem::path copy = folder / std::filesystem::path(program).filename();
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::copy_file(program, copy, ec)) return {};
    return copy.string();
  }
  ~ScratchHome() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The benchmark's own environment with the home and the XDG folders pointing into home.
std::vector<std::string> EnvironmentFor(const std::string& home) {
  const char* replaced[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME="};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const bool isReplaced =
        std::any_of(std::begin(replaced), std::end(replaced), [e](const char* name) { return std::strncmp(*e, name, std::strlen(name)) == 0; });
    if (!isReplaced) env.emplace_back(*e);
  }
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
  env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
  env.push_back("XDG_STATE_HOME=" + home + "/.local/state");
  return env;
}

pid_t Start(const std::string& program, const std::vector<std::string>& env) {
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

// The title a window carries (_NET_WM_NAME, which Qt sets in UTF-8).
std::string WindowTitle(xcb_connection_t* x, xcb_window_t window) {
  const char name[] = "_NET_WM_NAME";
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name), nullptr), &std::free);
  if (!atom) return {};
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr),
      &std::free);
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// What the user saw of the main window in one start: when the window that
// stays was mapped, and how many windows with its title were mapped in all
// (more than one: a window shown, taken away and replaced, a flicker).
struct MainWindowSeen {
  double stayingMappedMs = -1;  // negative: none came in time
  int windowsMapped = 0;
};

// A main window counts as the one that stays when it has been mapped this
// long without being unmapped or destroyed (the browser joins the window
// well within it).
constexpr double kStaysMappedMs = 3000;

// Watches the top-level windows with the main window's title: the one mapped
// last, until it has stayed mapped for kStaysMappedMs.
MainWindowSeen WaitForMainWindow(xcb_connection_t* x, Clock::time_point start) {
  pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
  MainWindowSeen seen;
  xcb_window_t shown = XCB_WINDOW_NONE;
  double shownAt = -1;
  while (MillisecondsSince(start) < kWaitForWindowMs) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
      const int type = event->response_type & 0x7f;
      if (type == XCB_MAP_NOTIFY) {
        const double at = MillisecondsSince(start);
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (WindowTitle(x, map->window).find(kMainWindowTitle) == std::string::npos) continue;
        ++seen.windowsMapped;
        shown = map->window;
        shownAt = at;
      } else if (type == XCB_UNMAP_NOTIFY) {
        if (reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == shown) shown = XCB_WINDOW_NONE;
      } else if (type == XCB_DESTROY_NOTIFY) {
        if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == shown) shown = XCB_WINDOW_NONE;
      }
    }
    if (shown != XCB_WINDOW_NONE && MillisecondsSince(start) - shownAt >= kStaysMappedMs) {
      seen.stayingMappedMs = shownAt;
      return seen;
    }
    if (xcb_connection_has_error(x)) return seen;
    ::poll(&fd, 1, 100);
  }
  return seen;
}

// Asks the program to end (it quits cleanly on SIGTERM) and reaps it.
void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  const Clock::time_point asked = Clock::now();
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (MillisecondsSince(asked) > kWaitForExitMs) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return;
    }
    ::poll(nullptr, 0, 20);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string program = argc > 2 ? argv[2] : VELKARIN_PROGRAM_PATH;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "start_bench: no X display (run it under xvfb-run -a)\n");
    return 2;
  }
  // Map notices of every top-level window come to us through the root window.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  std::vector<double> times;
  for (int run = 1; run <= runs; ++run) {
    ScratchHome home;
    const std::string copy = home.Path().empty() ? std::string() : home.CopyOfProgram(program);
    if (copy.empty()) {
      std::fprintf(stderr, "start_bench: cannot make a fresh home with a copy of %s\n", program.c_str());
      return 2;
    }
    const std::vector<std::string> env = EnvironmentFor(home.Path());
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(copy, env);
    if (pid == 0) {
      std::fprintf(stderr, "start_bench: cannot start %s\n", program.c_str());
      return 2;
    }
    const MainWindowSeen seen = WaitForMainWindow(x, start);
    Stop(pid);
    if (seen.stayingMappedMs < 0) {
      std::fprintf(stderr, "start_bench: run %d: no main window that stayed within %d ms\n", run, kWaitForWindowMs);
      return 1;
    }
    std::printf("run %d: exec to mapped main window %7.1f ms   (main windows mapped: %d)\n", run,
                seen.stayingMappedMs, seen.windowsMapped);
    times.push_back(seen.stayingMappedMs);
  }
  std::sort(times.begin(), times.end());
  std::printf("median of %d runs: %7.1f ms   (goal: 400 ms or less)\n", runs, times[times.size() / 2]);
  xcb_disconnect(x);
  return 0;
}
