/*
 * Joins a picked token onto comma-separated box text: "AABB" and "+3" give "AABB,+3", while
 * "AABB," gets no second comma.
 */
#include "filter/shape_presets.h"

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

std::string AddShapeToken(std::string_view boxText, std::string_view token) {
  static const std::string fullWidthComma = Gbk("，");
  std::string text = TrimText(boxText);
  if (!text.empty() && !text.ends_with(',') && !text.ends_with(fullWidthComma)) text += ',';
  return text + std::string(token);
}

}  // namespace vk
