/*
 * Turns each full-width comma into a plain one, then splits at plain commas alone.
 */
#include "filter/comma_separated.h"

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

std::vector<std::string> SplitAtCommas(std::string_view text) {
  static const std::string fullWidthComma = Gbk("，");
  return SplitText(ReplaceText(text, fullWidthComma, ","), ",");
}

}  // namespace vk
