// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding).
#pragma once

#include <string>
#include <string_view>

namespace vk {

// Drops every space and every "\r\n", then decodes four characters to three
// bytes. Decoding ends at the first character outside the alphabet ("=" or
// anything else); the group it sits in loses one byte per missing character.
// Never throws; undecodable input simply yields fewer (or no) bytes.
std::string DecodeBase64(std::string_view text);

// Encodes with the standard alphabet and "=" padding.
std::string EncodeBase64(std::string_view bytes);

}  // namespace vk
