#pragma once
// Chinese text as the retrieval works on it: code points rather than bytes, so that a
// character is one unit whether it takes one byte or three.

#include <string>
#include <string_view>

namespace tavio::knowledge {

std::u32string toCodePoints(std::string_view utf8);
std::string toUtf8(std::u32string_view text);

// Full-width ASCII and the ideographic space folded to their ASCII forms.
char32_t foldWidth(char32_t c);
bool isHan(char32_t c);
// Numerals as statutes write periods and amounts: 0-9 and 一…十百千万两半零.
bool isNumeral(char32_t c);

// How often `needle` occurs in `text` (occurrences do not overlap).
std::size_t countOccurrences(std::u32string_view text, std::u32string_view needle);

// "第一百八十八条" → 188, "188" → 188; 0 when the text is not an article number.
int articleNumberValue(std::u32string_view text);
// 188 → "第一百八十八条".
std::string articleLabel(int number);

}  // namespace tavio::knowledge
