#pragma once
// UTF-8 text helpers. File names on Linux are bytes; everything that crosses the
// command boundary is UTF-8, so names are decoded leniently where they leave the host.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavio::text {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view bytes);

// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string lossyUtf8(std::string_view bytes);

// A name's bytes as UTF-8 text that reads back byte for byte with `textAsBytes`: each
// byte of an ill-formed sequence becomes one private-use character (U+F780 to U+F7FF),
// so names from other systems' archives can be listed and then opened. Well-formed
// names pass unchanged.
std::string bytesAsText(std::string_view bytes);

// The inverse of `bytesAsText`: the escape characters become their bytes again.
std::string textAsBytes(std::string_view text);

// Number of characters (code points) of well-formed UTF-8 text.
std::size_t charCount(std::string_view utf8);

// The text without Unicode white space at either end.
std::string_view trimWhiteSpace(std::string_view utf8);

// ASCII letters lower-cased; every other byte unchanged.
std::string asciiLower(std::string_view text);

// The code point starting at `pos` and its length in bytes (well-formed input only).
char32_t codePointAt(std::string_view utf8, std::size_t pos, std::size_t* length);

}  // namespace tavio::text
