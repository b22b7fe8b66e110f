/*
 * Builds JSON text by appending to one string. open() and close() keep a stack of closing
 * brackets, while needComma_ and afterKey_ decide whether a comma goes before the next key or
 * value. Strings pass through quoted(), which escapes quotes, backslashes and control bytes, and
 * copies multi-byte UTF-8 characters whole when characterLength() accepts them.
 */
#include "api/json_text.hpp"

#include "api/validation.hpp"

namespace tavio::api {

namespace {
// The length of the UTF-8 character starting at `at`, or 0 when the bytes there make none.
std::size_t characterLength(std::string_view text, std::size_t at) {
    auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length: 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is 4
    // (0xE4 >> 4 is 0xE, so 3). A continuation byte (10xxxxxx), or 0xF8 and above, gives 0.
    std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A character cut off by the end of the text, or one validUtf8 rejects, counts as none, so the
    // caller writes one replacement and moves on by a single byte.
    if (length == 0 || at + length > text.size() || !validUtf8(text.substr(at, length))) return 0;
    return length;
}
}  // namespace

// A value right after a key takes no comma, since the key already wrote ':'. Any other value gets
// a comma when an earlier item exists at this level.
void JsonText::beforeValue() {
    if (afterKey_) afterKey_ = false;
    else if (needComma_) out_ += ',';
}

JsonText& JsonText::open(char bracket) {
    beforeValue();
    out_ += bracket;
    // closers_ remembers the matching bracket so close() needs no argument; any character other
    // than '{' is closed with ']'.
    closers_.push_back(bracket == '{' ? '}' : ']');
    needComma_ = false;
    return *this;
}

// Must follow a matching open(). The closed container counts as a finished value, so the next item
// at the outer level gets a comma.
JsonText& JsonText::close() {
    out_ += closers_.back();
    closers_.pop_back();
    needComma_ = true;
    return *this;
}

// Checks needComma_ itself rather than calling beforeValue(), because a key never directly follows
// another key.
JsonText& JsonText::key(std::string_view name) {
    if (needComma_) out_ += ',';
    quoted(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonText& JsonText::text(std::string_view value) {
    beforeValue();
    quoted(value);
    needComma_ = true;
    return *this;
}

JsonText& JsonText::number(std::int64_t value) {
    beforeValue();
    out_ += std::to_string(value);
    needComma_ = true;
    return *this;
}

JsonText& JsonText::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
    needComma_ = true;
    return *this;
}

JsonText& JsonText::null() {
    beforeValue();
    out_ += "null";
    needComma_ = true;
    return *this;
}

void JsonText::quoted(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t at = 0;
    while (at < value.size()) {
        auto c = static_cast<unsigned char>(value[at]);
        // An invalid sequence becomes U+FFFD and only its first byte is skipped, so the following
        // byte is tried as a fresh start.
        if (c >= 0x80) {
            auto length = characterLength(value, at);
            if (length == 0) {
                out_ += "\xEF\xBF\xBD";  // U+FFFD in place of a byte that is not UTF-8
                ++at;
            } else {
                out_.append(value.substr(at, length));
                at += length;
            }
            continue;
        }
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            default:
                if (c < 0x20) {
                    out_ += "\\u00";
                    out_ += kHex[c >> 4];
                    out_ += kHex[c & 0xF];
                } else {
                    out_ += static_cast<char>(c);
                }
        }
        ++at;
    }
    out_ += '"';
}

}  // namespace tavio::api
