#pragma once
// UTF-8 text helpers. File names on Linux are bytes; everything that crosses the
// command boundary is UTF-8, so names are decoded leniently where they leave the host.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavio::text {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Number of characters (code points) of well-formed UTF-8 text.
std::size_t char_count(std::string_view utf8);

// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view utf8);

// ASCII letters lower-cased; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// The code point starting at `pos` and its length in bytes (well-formed input only).
char32_t code_point_at(std::string_view utf8, std::size_t pos, std::size_t* length);

}  // namespace tavio::text
