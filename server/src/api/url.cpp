/*
 * Decodes percent escapes, splits query strings into name and value pairs, and splits paths into
 * segments; the router and the static file server use these on request targets.
 */
#include "api/url.hpp"

namespace tavio::api {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Returns nullopt for a '%' not followed by two hex digits, or for an escape that decodes to NUL.
// '+' becomes a space only when plusIsSpace is set.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A '%' with fewer than two characters after it is refused: for "%4", i + 2 equals the
            // size.
            if (i + 2 >= text.size()) return std::nullopt;
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            char decoded = static_cast<char>(high * 16 + low);
            if (decoded == '\0') return std::nullopt;
            out.push_back(decoded);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Empty parts between '&' are skipped, a part without '=' gets an empty value, and a part whose
// name or value fails to decode is dropped. "a=1&&b&c=%zz" gives (a, "1") and (b, ""). Repeated
// names are all kept, in order.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty()) continue;
        auto eq = part.find('=');
        auto name = percentDecode(part.substr(0, eq), true);
        auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1), true);
        if (name && value) pairs.emplace_back(std::move(*name), std::move(*value));
    }
    return pairs;
}

// Empty segments vanish, so "/api//x/" gives "api" and "x". The views point into path, which must
// outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) segments.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return segments;
}

}  // namespace tavio::api
