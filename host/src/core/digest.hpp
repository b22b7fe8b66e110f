#pragma once
// SHA-256, standard base64 and random UUID version 4 texts (libsodium underneath).

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavio::core {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// Standard base64 (A–Z a–z 0–9 + /) with "=" padding.
std::string base64Encode(std::string_view bytes);

// Decodes standard padded base64; the error names what is wrong with the text.
Result<std::string> base64Decode(std::string_view text);

// A random UUID version 4 in its lower-case hyphenated form.
std::string newUuidV4();

}  // namespace tavio::core
