/*
 * Converts text between UTF-8 and code points, classifies single characters for the retrieval
 * code, and reads and writes article numbers. toCodePoints yields one unit per decoded character
 * or per rejected byte, and toUtf8 reverses it. articleNumberValue accepts ASCII digits or Chinese
 * numerals up to the thousands, and articleLabel writes the Chinese form back.
 */
#include "knowledge/text.hpp"

namespace tavio::knowledge {

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three. A continuation byte (10xxxxxx) or a byte from 0xF8 up
        // gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // A multi-byte lead needs its whole sequence to fit: with 3 bytes left at i and extra = 3
        // it would need four, so it is rejected. The added 1 keeps the test from ever firing for
        // ASCII.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size() + (extra == 0 ? 1u : 0u)) {
            // A stray or cut byte stands for itself as U+FFFD so that positions stay aligned.
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The lead byte's payload bits; each continuation byte adds six more. For 中 (E4 B8 AD):
        // 0x4, then 0x4<<6|0x38 = 0x138, then 0x138<<6|0x2D = 0x4E2D.
        char32_t value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            value = (value << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(U'\uFFFD');
            // Only the lead byte is consumed, so a good sequence starting at the next byte is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(value);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    // Three bytes per code point covers Han text, which lies in the three-byte range.
    out.reserve(text.size() * 3);
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

char32_t foldWidth(char32_t c) {
    // Full-width ! through ~ sit 0xFEE0 above their ASCII forms: U+FF11 becomes U+0031, the digit
    // 1.
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
    if (c == 0x3000) return U' ';
    return c;
}

// CJK Unified Ideographs and Extension A only; characters from later extensions count as not Han.
bool isHan(char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF); }

bool isNumeral(char32_t c) {
    static constexpr std::u32string_view kNumerals = U"一二三四五六七八九十百千万两半零〇";
    return (c >= U'0' && c <= U'9') || kNumerals.find(c) != std::u32string_view::npos;
}

std::size_t countOccurrences(std::u32string_view text, std::u32string_view needle) {
    // An empty needle would match at every position without advancing, so it counts as zero.
    if (needle.empty()) return 0;
    std::size_t count = 0;
    // Each search resumes after the end of the previous match, so matches never overlap: "aaa"
    // holds "aa" once.
    for (auto at = text.find(needle); at != std::u32string_view::npos; at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

namespace {
int digitValue(char32_t c) {
    // A digit's value is its index in this list; 〇 and 两 are also read, as 0 and 2.
    static constexpr std::u32string_view kDigits = U"零一二三四五六七八九";
    if (c == U'〇') return 0;
    if (c == U'两') return 2;
    auto at = kDigits.find(c);
    return at == std::u32string_view::npos ? -1 : static_cast<int>(at);
}
}  // namespace

int articleNumberValue(std::u32string_view text) {
    if (text.starts_with(U"第")) text.remove_prefix(1);
    if (text.ends_with(U"条")) text.remove_suffix(1);
    // Longer text is never taken as a number, and a bare 第条 is empty here, so both give 0.
    if (text.empty() || text.size() > 12) return 0;
    // A leading ASCII digit commits to the ASCII reading, so "18八" gives 0 and not a mixed value.
    if (text.front() >= U'0' && text.front() <= U'9') {
        int value = 0;
        for (char32_t c : text) {
            if (c < U'0' || c > U'9') return 0;
            value = value * 10 + static_cast<int>(c - U'0');
        }
        return value;
    }
    // Chinese numerals up to the thousands: 一千二百六十, 一百零八, 十五.
    int total = 0, digit = -1;
    // Each unit multiplies the digit just before it, or 1 if none came. 十五 gives 10, then 5. In
    // 一百零八, 百 gives 100, then 零 and 八 leave 8 pending, added after the loop for 108. Any character
    // that is neither a digit nor 十百千, such as 万, makes the whole text 0.
    for (char32_t c : text) {
        int d = digitValue(c);
        if (d >= 0) {
            digit = d;
            continue;
        }
        int unit = c == U'十' ? 10 : c == U'百' ? 100 : c == U'千' ? 1000 : 0;
        if (unit == 0) return 0;
        total += (digit < 0 ? 1 : digit) * unit;
        digit = -1;
    }
    if (digit > 0) total += digit;
    return total;
}

std::string articleLabel(int number) {
    static constexpr std::u32string_view kDigits = U"零一二三四五六七八九";
    std::u32string out = U"第";
    if (number <= 0) return toUtf8(out + U"零条");
    // The number is split into its four lowest decimal places.
    int thousands = number / 1000, hundreds = number / 100 % 10, tens = number / 10 % 10, ones = number % 10;
    bool pendingZero = false;
    if (thousands) out += std::u32string{kDigits[static_cast<std::size_t>(thousands)], U'千'};
    if (hundreds) {
        out += std::u32string{kDigits[static_cast<std::size_t>(hundreds)], U'百'};
    } else if (thousands && (tens || ones)) {
        pendingZero = true;
    }
    if (tens) {
        if (pendingZero) out += U'零';
        pendingZero = false;
        // 十五 for 15, but 一百一十五 for 115.
        if (!(tens == 1 && number < 20)) out += kDigits[static_cast<std::size_t>(tens)];
        out += U'十';
    } else if ((thousands || hundreds) && ones) {
        pendingZero = true;
    }
    if (ones) {
        if (pendingZero) out += U'零';
        out += kDigits[static_cast<std::size_t>(ones)];
    }
    return toUtf8(out + U"条");
}

}  // namespace tavio::knowledge
