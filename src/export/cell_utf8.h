#pragma once
// GBK cell texts to UTF-8, a million rows' worth: a list's cells hold few
// distinct Chinese characters (a province, 由外部导入, 失败…), so each is
// converted once and kept, and ASCII passes as it is, instead of a converter
// call per cell.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vk {

class CellUtf8 {
 public:
  // The UTF-8 of gbk; valid until the next call.
  const std::string& operator()(std::string_view gbk);

 private:
  std::unordered_map<std::uint16_t, std::string> characters_;
  std::string text_;
};

}  // namespace vk
