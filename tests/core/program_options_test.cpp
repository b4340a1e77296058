// The window program's command line: what each argument list asks for, what
// reaches the terminal and the exit code.

#include <gtest/gtest.h>

#include <sstream>

#include "app/app.h"
#include "app/program_options.h"

namespace vk {
namespace {

TEST(ProgramOptions, EachCommandLineGetsItsActionTextAndExitCode) {
  using Action = ProgramOptions::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    bool demo;
    int exitCode;    // of AnswerOnTerminal; unused for Run
    std::string out;  // a piece of standard output
    std::string err;  // a piece of standard error
  };
  const std::string version = std::string("velkarin ") + kProgramVersion + "\n";
  const Case cases[] = {
      {{}, Action::Run, false, 0, "", ""},
      {{"--demo"}, Action::Run, true, 0, "", ""},
      {{"--help"}, Action::ShowHelp, false, 0, "用法 / Usage: velkarin", ""},
      {{"-h"}, Action::ShowHelp, false, 0, "--demo", ""},
      {{"--version"}, Action::ShowVersion, false, 0, version, ""},
      {{"--demo", "--version"}, Action::ShowVersion, true, 0, version, ""},
      // One line, in both languages, pointing to the help.
      {{"--bogus"}, Action::Refuse, false, 2, "",
       "velkarin：未知选项：--bogus / unknown option: --bogus；详见 --help / see --help\n"},
      {{"-demo"}, Action::Refuse, false, 2, "", "未知选项：-demo"},
      {{"settings.json"}, Action::Refuse, false, 2, "", "多余的参数：settings.json / unexpected argument: settings.json"},
      // The first mistake is the one named; a mistake outweighs the version, help outweighs both.
      {{"--version", "--x", "--y"}, Action::Refuse, false, 2, "", "未知选项：--x / unknown option: --x；"},
      {{"--x", "--help"}, Action::ShowHelp, false, 0, "用法 / Usage", ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    const ProgramOptions options = ParseProgramOptions(c.args);
    EXPECT_EQ(options.action, c.action) << shown;
    EXPECT_EQ(options.demo, c.demo) << shown;
    if (c.action == Action::Run) continue;
    std::ostringstream out, err;
    EXPECT_EQ(AnswerOnTerminal(options, out, err), c.exitCode) << shown;
    if (c.out.empty()) EXPECT_EQ(out.str(), "") << shown;
    else EXPECT_NE(out.str().find(c.out), std::string::npos) << shown << out.str();
    if (c.err.empty()) EXPECT_EQ(err.str(), "") << shown;
    else EXPECT_NE(err.str().find(c.err), std::string::npos) << shown << err.str();
    if (c.exitCode != 0) {
      EXPECT_TRUE(err.str().ends_with("；详见 --help / see --help\n")) << err.str();
    }
  }
}

}  // namespace
}  // namespace vk
