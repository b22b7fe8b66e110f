#include "core/text.hpp"

namespace tavio::text {

namespace {

// Reads one sequence at `pos`. Returns its length when well-formed; otherwise sets
// `invalid` and returns the length of its maximal ill-formed prefix (at least 1), which
// becomes one U+FFFD, as the Unicode standard recommends.
std::size_t readSequence(std::string_view s, std::size_t pos, bool& invalid) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    invalid = false;
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        invalid = true;
        return 1;
    }
    std::size_t n = 1;
    if (pos + n < s.size() && byte(pos + n) >= low && byte(pos + n) <= high) {
        ++n;
        while (n < length && pos + n < s.size() && (byte(pos + n) & 0xC0) == 0x80) ++n;
    }
    invalid = n < length;
    return n;
}

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    bool invalid = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        pos += readSequence(bytes, pos, invalid);
        if (invalid) return false;
    }
    return true;
}

std::string lossyUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    bool invalid = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = readSequence(bytes, pos, invalid);
        if (invalid) {
            out.append("\xEF\xBF\xBD");
        } else {
            out.append(bytes.substr(pos, length));
        }
        pos += length;
    }
    return out;
}

namespace {

// A byte that cannot travel as UTF-8 becomes one private-use character, U+F700 plus its
// value (U+F780 to U+F7FF), and comes back as that byte.
constexpr char32_t kByteEscapeBase = 0xF700;

bool isByteEscape(char32_t c) { return c >= kByteEscapeBase + 0x80 && c <= kByteEscapeBase + 0xFF; }

void appendByteEscape(std::string& out, unsigned char byte) {
    const char32_t c = kByteEscapeBase + byte;
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace

std::string bytesAsText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    bool invalid = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = readSequence(bytes, pos, invalid);
        std::size_t ignored = 0;
        if (invalid || (length == 3 && isByteEscape(codePointAt(bytes, pos, &ignored)))) {
            // An escape character that is really in the name is escaped byte by byte
            // too, so reading the text back can never confuse the two.
            for (std::size_t i = 0; i < length; ++i) appendByteEscape(out, static_cast<unsigned char>(bytes[pos + i]));
        } else {
            out.append(bytes.substr(pos, length));
        }
        pos += length;
    }
    return out;
}

std::string textAsBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool invalid = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = readSequence(text, pos, invalid);
        std::size_t ignored = 0;
        if (!invalid && length == 3) {
            const char32_t c = codePointAt(text, pos, &ignored);
            if (isByteEscape(c)) {
                out.push_back(static_cast<char>(c - kByteEscapeBase));
                pos += length;
                continue;
            }
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

std::size_t charCount(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

char32_t codePointAt(std::string_view s, std::size_t pos, std::size_t* length) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    const char32_t lead = byte(pos);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (pos + n > s.size()) n = s.size() - pos;
    char32_t c = n == 1 ? lead : n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (byte(pos + i) & 0x3F);
    if (length) *length = n;
    return c;
}

std::string_view trimWhiteSpace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t n = 0;
        if (!isWhiteSpace(codePointAt(s, begin, &n))) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (!isWhiteSpace(codePointAt(s, start, nullptr))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace tavio::text
