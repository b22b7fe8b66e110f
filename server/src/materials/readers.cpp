/*
 * Reads dates and money amounts out of UTF-8 legal text by first decoding it into code points that
 * keep their byte offsets, then scanning those code points by hand. Chinese numerals, ordinary or
 * financial, go through one normaliser and one parser that the date and amount scanners share, so
 * 伍 and 五 read alike. Each scanner tries a match at every position and keeps it only when the
 * result is valid. It then jumps past the match, so mentions never overlap and come out in text
 * order, each with its byte offset and the exact text it was read from.
 */
#include "materials/readers.hpp"

#include <cstdio>


namespace tavio::materials {

namespace {
// Pairs a decoded code point with where it starts, so a match found in code points can be cut back
// out of the original bytes by slice and reported by byte offset.
struct Cp {
    char32_t c;
    std::size_t offset;  // byte offset of the code point
};

// Decodes without validating: the lead byte alone sets how many continuation bytes follow (three
// from 0xF0, two from 0xE0, one from 0xC0). A byte below 0xC0, a stray continuation byte included,
// becomes a code point of its own. A sequence cut short by the end of the input yields whatever
// bits were read.
std::vector<Cp> codePoints(std::string_view s) {
    std::vector<Cp> out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // The lead byte keeps only its payload bits: 0x3F shifted right by the extra count leaves
        // five bits for a two-byte sequence, four for three bytes and three for four bytes.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        std::size_t start = i++;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        out.push_back({cp, start});
    }
    return out;
}


// Financial capitals read as the ordinary numerals.
char32_t ordinary(char32_t c) {
    // Also folds the traditional forms 貳, 參, 陸 and 萬, so digitOf, unitOf and sectionOf only have
    // to list the ordinary characters; any other character comes back unchanged.
    switch (c) {
        case U'壹': return U'一';
        case U'贰': case U'貳': return U'二';
        case U'叁': case U'參': return U'三';
        case U'肆': return U'四';
        case U'伍': return U'五';
        case U'陆': case U'陸': return U'六';
        case U'柒': return U'七';
        case U'捌': return U'八';
        case U'玖': return U'九';
        case U'拾': return U'十';
        case U'佰': return U'百';
        case U'仟': return U'千';
        case U'萬': return U'万';
        default: return c;
    }
}

// Digit value after folding, with 两 also read as 2; -1 means not a digit, which callers test with
// >= 0.
int digitOf(char32_t c) {
    switch (ordinary(c)) {
        case U'零': case U'〇': return 0;
        case U'一': return 1;
        case U'二': case U'两': return 2;
        case U'三': return 3;
        case U'四': return 4;
        case U'五': return 5;
        case U'六': return 6;
        case U'七': return 7;
        case U'八': return 8;
        case U'九': return 9;
        default: return -1;
    }
}

// Answers 0 for anything other than 十, 百 or 千, so the result doubles as a test inside if
// conditions.
std::int64_t unitOf(char32_t c) {
    switch (ordinary(c)) {
        case U'十': return 10;
        case U'百': return 100;
        case U'千': return 1000;
        default: return 0;
    }
}

// 万 and 亿 close a section rather than scale one digit, which is why chineseNumber treats them
// apart from unitOf.
std::int64_t sectionOf(char32_t c) {
    switch (ordinary(c)) {
        case U'万': return 10'000;
        case U'亿': return 100'000'000;
        default: return 0;
    }
}

// Any character that can appear in a Chinese numeral; ASCII digits are not among them and are
// tested by isDigit instead.
bool isNumeral(char32_t c) { return digitOf(c) >= 0 || unitOf(c) > 0 || sectionOf(c) > 0; }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Answers nothing for an empty run or when any character is not a numeral, so callers can pass a
// run they cut without checking it first.
std::optional<std::int64_t> chineseNumber(const std::vector<char32_t>& chars) {
    if (chars.empty()) return std::nullopt;
    for (char32_t c : chars) {
        if (!isNumeral(c)) return std::nullopt;
    }
    // Two or more bare digits are read one by one, as years and codes are written.
    bool bare = chars.size() >= 2;
    for (char32_t c : chars) bare = bare && digitOf(c) >= 0;
    // Example: 二〇二四 is four digits with no unit and reads as 2024; a single 五 skips this branch,
    // and the loop below gives 5.
    if (bare) {
        std::int64_t v = 0;
        for (char32_t c : chars) v = v * 10 + digitOf(c);
        return v;
    }
    // total holds what sections closed by 万 or 亿 have added, section the part below the current 万,
    // pending a digit still waiting for its unit, and lastUnit the last unit seen.
    std::int64_t total = 0, section = 0, lastUnit = 1;
    std::optional<std::int64_t> pending;
    bool zeroAfterUnit = false;
    for (char32_t c : chars) {
        if (int d = digitOf(c); d >= 0) {
            pending = d;
            if (d == 0) zeroAfterUnit = true;
        } else if (auto unit = unitOf(c)) {
            // A unit with no digit before it counts once, so 十五 starts as 10.
            section += pending.value_or(1) * unit;
            pending.reset();
            lastUnit = unit;
            zeroAfterUnit = false;
        } else if (auto big = sectionOf(c)) {
            // 亿 multiplies everything read so far, so 一万亿 becomes 10,000 × 100,000,000. 万
            // multiplies only the open section and adds it, so in 一亿五千万 the 五千 adds 50,000,000 to
            // the 100,000,000 already in total.
            if (big > 10'000) total = (total + section + pending.value_or(0)) * big;
            else total += (section + pending.value_or(0)) * big;
            section = 0;
            pending.reset();
            lastUnit = big;
            zeroAfterUnit = false;
        }
    }
    // A trailing digit with no unit of its own takes a tenth of the last unit when that unit is 百
    // or larger and no 零 came in between. So 一百五 gives 100 + 5 × 100 / 10 = 150 and 一千二 gives
    // 1,200, while 一百零五 gives 105 and 十五 gives 15.
    if (pending) section += lastUnit >= 100 && !zeroAfterUnit ? *pending * lastUnit / 10 : *pending;
    return total + section;
}

// Only years 1900 to 2200 count, so a four-digit number outside that span is not taken as a date.
// February gets a 29th in Gregorian leap years, e.g. 2000 but not 2100.
bool dayExists(int y, int m, int d) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || y > 2200 || m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Zero-pads to YYYY-MM-DD, e.g. 2024, 3, 5 becomes 2024-03-05; the 16-byte buffer fits every date
// that dayExists lets through.
std::string isoDate(int y, int m, int d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

// Bytes of the code points from from up to, but not including, to; a to equal to the code point
// count runs to the end of the text. from must be a valid index.
std::string slice(std::string_view text, const std::vector<Cp>& cps, std::size_t from, std::size_t to) {
    std::size_t begin = cps[from].offset;
    std::size_t end = to < cps.size() ? cps[to].offset : text.size();
    return std::string(text.substr(begin, end - begin));
}

// Reads a run of ASCII digits at i; answers the value and moves i past it.
std::optional<int> digitsAt(const std::vector<Cp>& cps, std::size_t& i, std::size_t minLen, std::size_t maxLen) {
    std::size_t start = i;
    int v = 0;
    while (i < cps.size() && isDigit(cps[i].c) && i - start < maxLen) v = v * 10 + static_cast<int>(cps[i++].c - U'0');
    // Fails and puts i back when the run is shorter than minLen, or when another digit follows the
    // maxLen already taken, so 20245 is not read as the year 2024 with a 5 left over.
    if (i - start < minLen || (i < cps.size() && isDigit(cps[i].c))) {
        i = start;
        return std::nullopt;
    }
    return v;
}

// Like digitsAt for Chinese numerals, but it takes only digits and 十, which is all a month or day
// needs: 十二 gives 12 and 三十一 gives 31. On an empty or unreadable run, i is put back.
std::optional<int> numeralAt(const std::vector<Cp>& cps, std::size_t& i, std::size_t maxLen) {
    std::vector<char32_t> run;
    std::size_t start = i;
    while (i < cps.size() && (digitOf(cps[i].c) >= 0 || unitOf(cps[i].c) == 10) && run.size() < maxLen) {
        run.push_back(cps[i++].c);
    }
    auto v = chineseNumber(run);
    if (!v) i = start;
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
}  // namespace

std::optional<std::int64_t> parseChineseNumber(std::string_view text) {
    std::vector<char32_t> chars;
    for (const auto& cp : codePoints(text)) chars.push_back(cp.c);
    return chineseNumber(chars);
}

std::vector<DateMention> findDates(std::string_view text) {
    std::vector<DateMention> found;
    auto cps = codePoints(text);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        // A match never starts right after an ASCII digit, so a digit run is read only from its
        // first digit and its tail is never taken as a year of its own.
        if (i > 0 && isDigit(cps[i - 1].c)) continue;
        std::size_t j = i;
        int y = 0, m = 0, d = 0;
        bool ok = false;
        if (auto year = digitsAt(cps, j, 4, 4)) {
            // 2024年3月5日 / 2024-03-05 / 2024.3.5 / 2024/3/5, one separator kind throughout.
            char32_t sep = j < cps.size() ? cps[j].c : 0;
            if (sep == U'年' || sep == U'-' || sep == U'.' || sep == U'/') {
                ++j;
                auto month = digitsAt(cps, j, 1, 2);
                char32_t sep2 = j < cps.size() ? cps[j].c : 0;
                // A year ending in 年 must have a month ending in 月; the other forms need the same
                // separator again, so 2024-03/05 is rejected.
                bool sepOk = sep == U'年' ? sep2 == U'月' : sep2 == sep;
                if (month && sepOk) {
                    ++j;
                    if (auto day = digitsAt(cps, j, 1, 2)) {
                        y = *year, m = *month, d = *day;
                        ok = true;
                        // The closing 日 or 号 is optional and only taken in the 年 form; when
                        // present it becomes part of the reported text.
                        if (sep == U'年' && j < cps.size() && (cps[j].c == U'日' || cps[j].c == U'号')) ++j;
                    }
                }
            }
        } else if (digitOf(cps[i].c) >= 0) {
            // 二〇二四年三月五日
            std::vector<char32_t> yearRun;
            while (j < cps.size() && digitOf(cps[j].c) >= 0 && yearRun.size() < 4) yearRun.push_back(cps[j++].c);
            // The year must be exactly four Chinese digits followed by 年; unlike the ASCII form,
            // the closing 日 or 号 is required here.
            if (yearRun.size() == 4 && j < cps.size() && cps[j].c == U'年') {
                ++j;
                auto month = numeralAt(cps, j, 3);
                if (month && j < cps.size() && cps[j].c == U'月') {
                    ++j;
                    auto day = numeralAt(cps, j, 4);
                    if (day && j < cps.size() && (cps[j].c == U'日' || cps[j].c == U'号')) {
                        ++j;
                        // chineseNumber reads the four-digit run digit by digit, so 二〇二四 gives
                        // 2024.
                        y = static_cast<int>(*chineseNumber(yearRun)), m = *month, d = *day;
                        ok = true;
                    }
                }
            }
        }
        // A day that doesn't exist, such as 2023年2月29日, is dropped and scanning goes on at the
        // next code point. A kept date sets i to the last code point it used, so the loop's
        // increment continues right after it.
        if (ok && dayExists(y, m, d)) {
            found.push_back({isoDate(y, m, d), slice(text, cps, i, j), cps[i].offset});
            i = j - 1;
        }
    }
    return found;
}

std::vector<AmountMention> findAmounts(std::string_view text) {
    std::vector<AmountMention> found;
    auto cps = codePoints(text);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        std::size_t start = i, j = i;
        bool currency = false;
        // ￥, ¥ or the word 人民币 marks money even without a following 元; the prefix becomes part of
        // the reported text.
        if (cps[j].c == U'￥' || cps[j].c == U'¥') {
            currency = true;
            ++j;
        } else if (j + 2 < cps.size() && cps[j].c == U'人' && cps[j + 1].c == U'民' && cps[j + 2].c == U'币') {
            currency = true;
            j += 3;
        }
        while (currency && j < cps.size() && cps[j].c == U' ') ++j;
        std::optional<std::int64_t> fen;
        std::size_t k = j;
        // With no prefix, the number may not start right after another digit, so a digit run is
        // read only from its start; after a prefix this check is not made.
        if (k < cps.size() && isDigit(cps[k].c) && (start == k ? (k == 0 || !isDigit(cps[k - 1].c)) : true)) {
            std::int64_t whole = 0;
            std::string fraction;
            bool overflow = false;
            // A comma counts as a thousands separator only when a digit follows it, so a sentence
            // comma after 50,000 ends the number.
            while (k < cps.size() && (isDigit(cps[k].c) || (cps[k].c == U',' && k + 1 < cps.size() && isDigit(cps[k + 1].c)))) {
                if (cps[k].c != U',') {
                    whole = whole * 10 + static_cast<int>(cps[k].c - U'0');
                    // overflow marks a run too long to hold; such a run gives no amount, and
                    // neither does any whole part over 100,000,000,000.
                    overflow = overflow || whole > 1'000'000'000'000'000LL;
                }
                ++k;
            }
            if (k + 1 < cps.size() && cps[k].c == U'.' && isDigit(cps[k + 1].c)) {
                ++k;
                while (k < cps.size() && isDigit(cps[k].c)) fraction += static_cast<char>(cps[k++].c);
            }
            std::int64_t multiplier = 1;
            // One 万 or 亿 right after the number multiplies it: 5万元 is 50,000 元.
            if (k < cps.size() && sectionOf(cps[k].c)) multiplier = sectionOf(cps[k++].c);
            bool yuan = k < cps.size() && cps[k].c == U'元';
            // Plain digits with neither 元 nor a prefix are not taken as money and give nothing.
            if ((yuan || currency) && !overflow && whole <= 100'000'000'000LL) {
                // fen = (whole + fraction) × multiplier × 100, exactly, fraction digits beyond fen dropped.
                std::int64_t scale = multiplier * 100;
                std::int64_t value = whole * scale;
                std::int64_t divisor = 1;
                std::int64_t digits = 0;
                // Fraction digits are taken only while they still add precision above one fen. For
                // 5.5万元 the scale is 1,000,000 and the value is 5,000,000 + 5 × 100,000 =
                // 5,500,000 fen. 12.345元 keeps the 12 of the fraction and gives 1,212 fen, the 5
                // cut off rather than rounded.
                for (char c : fraction) {
                    if (divisor >= scale) break;
                    digits = digits * 10 + (c - '0');
                    divisor *= 10;
                }
                value += digits * (scale / divisor);
                fen = value;
                if (yuan) ++k;
            }
        } else if (k < cps.size() && isNumeral(cps[k].c)) {
            std::vector<char32_t> run;
            while (k < cps.size() && isNumeral(cps[k].c)) run.push_back(cps[k++].c);
            // Chinese numerals need 元 or 圆 right after them; a prefix alone is not enough here.
            if (k < cps.size() && (cps[k].c == U'元' || cps[k].c == U'圆')) {
                auto value = chineseNumber(run);
                // Example: 人民币伍万元整 reads 伍万 as 50,000, so 5,000,000 fen, and the 整 is taken into
                // the text; 壹元叁角贰分 adds 30 and 2 fen to make 132.
                if (value && *value > 0) {
                    fen = *value * 100;
                    ++k;
                    // 伍万元伍角 / 叁角贰分
                    if (k + 1 < cps.size() && digitOf(cps[k].c) >= 0 && cps[k + 1].c == U'角') {
                        *fen += digitOf(cps[k].c) * 10;
                        k += 2;
                    }
                    if (k + 1 < cps.size() && digitOf(cps[k].c) >= 0 && cps[k + 1].c == U'分') {
                        *fen += digitOf(cps[k].c);
                        k += 2;
                    }
                    if (k < cps.size() && cps[k].c == U'整') ++k;
                }
            }
        }
        // Zero amounts such as 0元 or ￥0 are not reported.
        if (fen && *fen > 0) {
            found.push_back({*fen, slice(text, cps, start, k), cps[start].offset});
            i = k - 1;
        }
    }
    return found;
}

// Groups the whole yuan in threes from the right and shows cents only when there are any:
// 5,000,050 fen gives 50,000.50 元, and 5,000,000 gives 50,000 元.
std::string amountText(std::int64_t fen) {
    std::string whole = std::to_string(fen / 100);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    char cents[8];
    std::snprintf(cents, sizeof cents, ".%02d", static_cast<int>(fen % 100));
    return grouped + (fen % 100 ? cents : "") + " 元";
}

}  // namespace tavio::materials
