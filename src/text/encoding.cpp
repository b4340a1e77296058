#include "text/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace vk {
namespace {

// glibc's "CP936" is the Windows code page 936 table: single byte 0x80 and
// U+20AC (euro) convert to each other, as on Windows. glibc's "GBK" behaves the
// same today, but naming the code page says what we actually need.
constexpr const char* kGbkCharset = "CP936";
constexpr const char* kUtf8Charset = "UTF-8";

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// One iconv descriptor. Opening one is expensive compared with converting a
// table row, so each thread keeps its own (iconv descriptors are not safe to
// share between threads) and resets the shift state before every use.
class Converter {
 public:
  Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) {
      iconv_close(descriptor_);
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsOpen() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  void Reset() { iconv(descriptor_, nullptr, nullptr, nullptr, nullptr); }

  // Converts `input` onto the end of `output`. Returns 0 once everything is
  // converted; otherwise the iconv error (EILSEQ, EINVAL) with `input`
  // shortened to start at the bytes iconv stopped on.
  int Convert(std::string_view& input, std::string& output) {
    char* inPointer = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
      // Three output bytes per input byte covers GBK -> UTF-8 (0x80 becomes a
      // three-byte euro sign); running short just takes another round.
      const std::size_t used = output.size();
      const std::size_t room = inLeft * 3 + 16;
      output.resize(used + room);
      char* outPointer = output.data() + used;
      std::size_t outLeft = room;
      const std::size_t result = iconv(descriptor_, &inPointer, &inLeft, &outPointer, &outLeft);
      const int error = errno;
      output.resize(used + room - outLeft);
      if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
        input = std::string_view(inPointer, inLeft);
        return error == 0 ? EILSEQ : error;
      }
    }
    input = {};
    return 0;
  }

 private:
  iconv_t descriptor_;
};

Converter& GbkToUtf8Converter() {
  thread_local Converter converter(kUtf8Charset, kGbkCharset);
  return converter;
}

Converter& Utf8ToGbkConverter() {
  thread_local Converter converter(kGbkCharset, kUtf8Charset);
  return converter;
}

struct DecodedCharacter {
  char32_t codePoint;
  std::size_t length;  // always at least 1, so callers make progress
  bool valid;
};

// Decodes the UTF-8 character at `index`. An invalid sequence is reported
// with the length of its maximal subpart (the longest prefix that could still
// have started a valid character), so each such prefix becomes exactly one
// U+FFFD, as Unicode recommends.
DecodedCharacter DecodeUtf8(std::string_view text, std::size_t index) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byteAt(index);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t trailing = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) {
      low = 0xA0;  // below is an overlong form
    } else if (lead == 0xED) {
      high = 0x9F;  // above is a surrogate
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    value = lead & 0x07;
    if (lead == 0xF0) {
      low = 0x90;  // below is an overlong form
    } else if (lead == 0xF4) {
      high = 0x8F;  // above is beyond U+10FFFF
    }
  } else {
    return {kReplacementCharacter, 1, false};
  }
  std::size_t length = 1;
  for (std::size_t k = 0; k < trailing; ++k) {
    if (index + length >= text.size()) {
      return {kReplacementCharacter, length, false};
    }
    const unsigned char next = byteAt(index + length);
    if (next < low || next > high) {
      return {kReplacementCharacter, length, false};
    }
    value = (value << 6) | (next & 0x3F);
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  return {value, length, true};
}

void AppendUtf8(std::string& output, char32_t codePoint) {
  if (codePoint < 0x80) {
    output += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    output += static_cast<char>(0xC0 | (codePoint >> 6));
    output += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    output += static_cast<char>(0xE0 | (codePoint >> 12));
    output += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    output += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    output += static_cast<char>(0xF0 | (codePoint >> 18));
    output += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    output += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    output += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Rewrites `text` with every invalid sequence replaced by U+FFFD.
std::string RepairUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const DecodedCharacter decoded = DecodeUtf8(text, i);
    if (decoded.valid) {
      repaired.append(text.substr(i, decoded.length));
    } else {
      repaired.append(kReplacementUtf8);
    }
    i += decoded.length;
  }
  return repaired;
}

// How many bytes one undecodable GBK character takes. A lead byte followed by
// a byte from the trail range is a well-formed pair that merely has no mapping
// (for instance the user-defined area), so the pair becomes one U+FFFD. A lead
// byte followed by anything else is taken alone, so a following ASCII byte
// such as a separator survives.
std::size_t InvalidGbkLength(std::string_view rest) { return GbkPairLength(rest) == 2 ? 2 : 1; }

}  // namespace

std::size_t Utf8CharacterLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const DecodedCharacter decoded = DecodeUtf8(bytes, 0);
  return decoded.valid ? decoded.length : 0;
}

std::size_t GbkPairLength(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const auto trail = static_cast<unsigned char>(bytes[1]);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 0;
}

bool IsGbkShaped(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80)
      ++i;
    else if (GbkPairLength(bytes.substr(i)) == 2)
      i += 2;
    else
      return false;
  }
  return true;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const DecodedCharacter decoded = DecodeUtf8(bytes, i);
    if (!decoded.valid) {
      return false;
    }
    i += decoded.length;
  }
  return true;
}

std::string GbkToUtf8(std::string_view gbk) {
  if (gbk.empty()) {
    return {};
  }
  Converter& converter = GbkToUtf8Converter();
  if (!converter.IsOpen()) {
    return {};
  }
  converter.Reset();
  std::string output;
  output.reserve(gbk.size() + gbk.size() / 2 + 16);
  std::string_view rest = gbk;
  // One iconv call normally converts the whole text; only on a bad sequence
  // do we step over it by hand and let iconv carry on.
  while (converter.Convert(rest, output) != 0 && !rest.empty()) {
    output.append(kReplacementUtf8);
    rest.remove_prefix(InvalidGbkLength(rest));
    converter.Reset();
  }
  return output;
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  Converter& converter = Utf8ToGbkConverter();
  if (!converter.IsOpen()) {
    return {};
  }
  // Repairing first means iconv only ever stops on characters GBK lacks, each
  // of which is a whole, valid UTF-8 character we can step over.
  std::string repaired;
  std::string_view rest = utf8;
  if (!IsValidUtf8(utf8)) {
    repaired = RepairUtf8(utf8);
    rest = repaired;
  }
  converter.Reset();
  std::string output;
  output.reserve(rest.size() + 16);
  while (converter.Convert(rest, output) != 0 && !rest.empty()) {
    output += '?';
    rest.remove_prefix(DecodeUtf8(rest, 0).length);
    converter.Reset();
  }
  return output;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  // Going through UTF-8 keeps the byte order of char16_t out of iconv's hands;
  // the UTF-8 produced by GbkToUtf8 is always valid.
  const std::string utf8 = GbkToUtf8(gbk);
  std::u16string output;
  output.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const DecodedCharacter decoded = DecodeUtf8(utf8, i);
    const char32_t codePoint = decoded.valid ? decoded.codePoint : kReplacementCharacter;
    if (codePoint >= 0x10000) {
      const char32_t offset = codePoint - 0x10000;
      output += static_cast<char16_t>(0xD800 + (offset >> 10));
      output += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      output += static_cast<char16_t>(codePoint);
    }
    i += decoded.length;
  }
  return output;
}

std::string Utf16ToGbk(std::u16string_view utf16) {
  // Unpaired surrogates become U+FFFD here, which GBK lacks, so they come out
  // as "?" like any other unmappable character.
  std::string utf8;
  utf8.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
      AppendUtf8(utf8, codePoint);
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(utf8, kReplacementCharacter);
    } else {
      AppendUtf8(utf8, unit);
    }
  }
  return Utf8ToGbk(utf8);
}

std::string Gbk(std::string_view utf8Literal) {
  return Utf8ToGbk(utf8Literal);
}

}  // namespace vk
