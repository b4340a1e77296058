#pragma once
// The only place where GBK texts of the logic meet Qt's UTF-16 strings.

#include <QString>
#include <string>

#include "text/encoding.h"

namespace vk {

inline QString FromGbk(const std::string& gbk) {
  std::u16string utf16 = GbkToUtf16(gbk);
  return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size()));
}

inline std::string ToGbk(const QString& text) {
  return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

}  // namespace vk
