/*
 * Builds two messages by joining the caller's option names or path to fixed Chinese sentences.
 */
#include "cli/command_texts.h"

namespace vk::cli {

std::string SameOutputFilesText(const std::string& optionA, const std::string& optionB) {
  return optionA + " 和 " + optionB + " 是同一个文件，不能都写进去";
}

std::string TokenFileTooLargeText(const std::string& path) {
  return "令牌文件太大，不像是访问令牌：" + path;
}

}  // namespace vk::cli
