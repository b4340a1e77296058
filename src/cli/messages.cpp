/*
 * Builds the bilingual texts of the command line by filling the "{}" blanks of a pattern, once for
 * each language.
 */
#include "cli/messages.h"

#include "app/program_options.h"

namespace vk::cli {

std::string FillBlanks(std::string_view text, const std::vector<std::string>& args) {
  std::string filled;
  auto arg = args.begin();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t mark = text.find("{}", at);
    filled.append(text.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at));
    // Leaving here is needed: at = mark + 2 would wrap round from npos and start the text again.
    if (mark == std::string_view::npos) break;
    // Arguments left over are dropped, and a "{}" inside an argument stays as text, since only the
    // pattern is searched.
    if (arg != args.end()) filled += *arg++;
    at = mark + 2;
  }
  return filled;
}

std::string Say(const Message& message, std::initializer_list<std::string> args) {
  const std::vector<std::string> texts(args);
  return FillBlanks(message.chinese, texts) + " / " + FillBlanks(message.english, texts);
}

std::string UsageLine(const std::string& command, const std::string& problem) {
  const std::string program = command.empty() ? "velkarin-cli" : "velkarin-cli " + command;
  return program + "：" + problem + "；" + kSeeHelpText;
}

}  // namespace vk::cli
