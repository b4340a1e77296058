#pragma once
// Sentences of velkarin-cli about its input and output files (UTF-8,
// Chinese), each written once here.

#include <string>

namespace vk::cli {

// Two options name one file.
std::string SameOutputFilesText(const std::string& optionA, const std::string& optionB);
// A token file larger than a token can be.
std::string TokenFileTooLargeText(const std::string& path);

}  // namespace vk::cli
