#include "api/json_text.hpp"

namespace tavio::api {

namespace {
// The length of the UTF-8 sequence starting at `at`, or 0 when the bytes there are not one
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t sequenceLength(std::string_view s, std::size_t at) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > s.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
    }
    return length;
}
}  // namespace

void JsonText::beforeValue() {
    if (afterKey_) afterKey_ = false;
    else if (needComma_) out_ += ',';
}

JsonText& JsonText::open(char bracket) {
    beforeValue();
    out_ += bracket;
    closers_.push_back(bracket == '{' ? '}' : ']');
    needComma_ = false;
    return *this;
}

JsonText& JsonText::close() {
    out_ += closers_.back();
    closers_.pop_back();
    needComma_ = true;
    return *this;
}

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
        if (c >= 0x80) {
            auto length = sequenceLength(value, at);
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
