#pragma once
// The window program's command line, read before anything of the window or
// the display is touched: --help and --version answer on the terminal and
// end, so they work without a display and never meet the single-instance
// marker. Texts here are UTF-8, for the terminal.

#include <iosfwd>
#include <string>
#include <vector>

namespace vk {

// What a wrong command line ends with, in both programs: where to read more.
inline constexpr const char* kSeeHelpText = "详见 --help / see --help";

struct ProgramOptions {
  enum class Action { Run, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  bool demo = false;    // --demo: every outside service is a local stand-in
  std::string refusal;  // for Refuse: what was wrong
};

// args: everything after the program's name.
ProgramOptions ParseProgramOptions(const std::vector<std::string>& args);

// For every action but Run: writes the help, the version or the refusal and
// gives the exit code (0, or 2 for a wrong command line).
int AnswerOnTerminal(const ProgramOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vk
