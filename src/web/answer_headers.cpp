#include "web/answer_headers.h"

#include <curl/curl.h>

#include <string>

#include "text/text_routines.h"
#include "web/header_lines.h"

namespace vk {

namespace {

// The trimmed value of the first line named name (ASCII case folded); false when none.
bool HeaderValue(std::string_view headerBlock, std::string_view name, std::string& value) {
  const std::string wanted = LowerAsciiGbk(name);
  for (std::string_view line : HeaderLines(headerBlock)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || LowerAsciiGbk(TrimText(line.substr(0, colon))) != wanted) continue;
    value = TrimText(line.substr(colon + 1));
    return true;
  }
  return false;
}

}  // namespace

int AnswerStatus(std::string_view headerBlock) {
  if (!headerBlock.starts_with("HTTP/")) return 0;
  const std::size_t space = headerBlock.find(' ');
  if (space == std::string_view::npos) return 0;
  const std::string_view code = headerBlock.substr(space + 1, 3);
  if (code.size() != 3 || code.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return TextToInt(code);
}

std::int64_t RetryAfterSeconds(std::string_view headerBlock, std::int64_t nowUnix) {
  std::string value;
  if (!HeaderValue(headerBlock, "Retry-After", value) || value.empty()) return -1;
  if (value.find_first_not_of("0123456789") == std::string::npos) {
    // A number too long to be a sensible wait is a long wait all the same.
    return value.size() > 9 ? 999'999'999 : std::stoll(value);
  }
  // An HTTP date ("Wed, 21 Oct 2015 07:28:00 GMT" and the two older forms).
  const time_t date = curl_getdate(value.c_str(), nullptr);
  if (date < 0) return -1;
  return date > nowUnix ? static_cast<std::int64_t>(date) - nowUnix : 0;
}

}  // namespace vk
