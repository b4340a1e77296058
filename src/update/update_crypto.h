#pragma once
// The two checks that make an update the maker's: the SHA-256 of the
// downloaded archive and the Ed25519 signature over the record (OpenSSL).

#include <string>
#include <string_view>

namespace vk {

// 64 lower-case hexadecimal digits of the file's SHA-256, read in pieces (an
// archive is never held whole); empty when the file cannot be read.
std::string Sha256OfFile(const std::string& path);

// The same for bytes in memory.
std::string Sha256OfBytes(std::string_view bytes);

// Whether text is a digest as those two give it.
bool IsSha256Text(std::string_view text);

// True when signature (64 raw bytes) is publicKey's (32 raw bytes) Ed25519
// signature over message.
bool VerifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature);

}  // namespace vk
