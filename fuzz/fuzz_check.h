#pragma once
// What every fuzz target shares: a check that stops the run with the failed
// condition named, and the split of one input into the texts a routine takes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// Aborts (so libFuzzer saves the input) when a promised property does not hold.
#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      __builtin_trap();                                                                    \
    }                                                                                      \
  } while (false)

namespace fuzz {

// The input as `count` texts separated by tabs: the first count - 1 tabs
// separate, the last text takes the rest (tabs included). Missing texts are empty.
inline std::vector<std::string_view> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t tab = rest.find('\t');
    if (tab == std::string_view::npos) break;
    parts.push_back(rest.substr(0, tab));
    rest.remove_prefix(tab + 1);
  }
  parts.push_back(rest);
  parts.resize(count);
  return parts;
}

}  // namespace fuzz
