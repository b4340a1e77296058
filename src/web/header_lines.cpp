/*
 * Cuts header text into views at each line break and tests names against them; the views point
 * into the caller's text, which must outlive them.
 */
#include "web/header_lines.h"

#include "text/text_routines.h"

namespace vk {

std::vector<std::string_view> HeaderLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // The rest after the last break, empty when the text is empty or ends in one.
  lines.push_back(text.substr(start));
  return lines;
}

bool HasHeaderLine(std::string_view text, std::string_view name, bool ignoreCase) {
  for (std::string_view line : HeaderLines(text)) {
    // The length test keeps the index in range; for "Accept", "X-Accept: 1" has 'p' at index 6 and
    // is skipped.
    if (line.size() <= name.size() || line[name.size()] != ':') continue;
    const std::string_view lineName = line.substr(0, name.size());
    if (ignoreCase ? LowerAsciiGbk(lineName) == LowerAsciiGbk(name) : lineName == name) return true;
  }
  return false;
}

}  // namespace vk
