/*
 * Converts between UTF-8 and wide strings holding one code point per wchar_t. widen reads a lead
 * byte, takes the continuation bytes it announces, and emits U+FFFD for any byte that cannot start
 * a complete sequence. narrow writes each code point in one to four bytes by its size.
 */
#include "matters/wide_text.hpp"

namespace tavio::matters {

static_assert(sizeof(wchar_t) == 4, "wide text holds one code point per wchar_t");

std::wstring widen(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // Lead byte patterns: 0xxxxxxx has no continuation bytes, 110xxxxx one, 1110xxxx two,
        // 11110xxx three; anything else, including a stray continuation byte, is -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A sequence cut short by the end of the text also becomes U+FFFD.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size()) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        // 0x3F >> extra keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For "中" (E4 B8
        // AD): 0xE4 & 0x0F = 0x4, then (0x4 << 6) | 0x38 = 0x138, then (0x138 << 6) | 0x2D =
        // 0x4E2D.
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        out += valid ? static_cast<wchar_t>(code) : L'\uFFFD';
        // After a bad continuation byte only the lead byte is consumed, so the next byte is
        // examined again as a possible lead.
        i += valid ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

std::string narrow(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size() * 3);
    for (wchar_t w : wide) {
        auto c = static_cast<char32_t>(w);
        // The branches pick the byte count by value: 0x4E2D is below 0x10000, so it is written as
        // three bytes, E4 B8 AD.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace tavio::matters
