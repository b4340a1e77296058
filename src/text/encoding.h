// Conversions between GBK (Windows code page 936) and Unicode.
//
// Texts inside the program are GBK byte strings; these routines bridge to
// UTF-8 (files, the window) and UTF-16. They never throw: bad input is
// replaced (U+FFFD when decoding, "?" when encoding) and a conversion that
// cannot run at all yields an empty result.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

// Invalid or truncated GBK sequences become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// Invalid UTF-8 sequences become U+FFFD first; characters GBK lacks
// (U+FFFD included) become "?".
std::string Utf8ToGbk(std::string_view utf8);

// Same replacement rule as GbkToUtf8.
std::u16string GbkToUtf16(std::string_view gbk);

// Unpaired surrogates and characters GBK lacks become "?".
std::string Utf16ToGbk(std::u16string_view utf16);

// Turns a UTF-8 source literal into GBK, e.g. vk::Gbk("北京-京A"). The only
// sanctioned way to write GBK text in source code.
std::string Gbk(std::string_view utf8Literal);

// Strict UTF-8 check: rejects overlong forms, surrogates and code points
// above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 character at the start of bytes (by the
// rules of IsValidUtf8), 0 when none starts there.
std::size_t Utf8CharacterLength(std::string_view bytes);

// 2 when bytes start with a well-formed GBK double-byte pair (a lead byte
// 0x81-0xFE and a trail byte 0x40-0xFE other than 0x7F), else 0.
std::size_t GbkPairLength(std::string_view bytes);

// True when every byte of bytes is ASCII or part of a well-formed GBK pair
// (by the rules of GbkPairLength); says nothing of whether the code page
// assigns each pair a character.
bool IsGbkShaped(std::string_view bytes);

}  // namespace vk
