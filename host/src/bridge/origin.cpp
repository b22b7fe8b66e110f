/*
 * Parses the scheme, host and port of a URL and prints them back in one canonical form.
 * parseOrigin checks the scheme characters and requires "://". It takes the authority up to the
 * first '/', '?' or '#' and splits a bracketed IPv6 or plain host from its port. It lower-cases
 * the host, trims trailing dots and fills in the default port. text omits that default port again.
 */
#include "bridge/origin.hpp"

#include <cctype>
#include <charconv>

#include "core/text.hpp"

namespace tavio::bridge {

std::uint16_t defaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    // Zero makes parseOrigin refuse URLs of any other scheme unless they give an explicit port.
    return 0;
}

std::string Origin::text() const {
    std::string out = scheme + "://" + host;
    if (port != defaultPort(scheme)) out += ":" + std::to_string(port);
    return out;
}

namespace {

bool isSchemeChar(char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    if (first) return false;
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

}  // namespace

std::optional<Origin> parseOrigin(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeChar(url[i], i == 0)) return std::nullopt;
    }
    // "mailto:x" and "http:/a" fail here, since the colon must begin "://".
    if (url.substr(colon, 3) != "://") return std::nullopt;
    Origin origin;
    origin.scheme = text::asciiLower(url.substr(0, colon));

    std::string_view rest = url.substr(colon + 3);
    const auto end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    if (authority.find('\\') != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            portText = after.substr(1);
        }
        // Inside the brackets only hex digits, ':' and '.' are allowed: "[::1]" passes,
        // "[fe80::1%eth0]" fails.
        for (char c : host.substr(1, host.size() - 2)) {
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return std::nullopt;
        }
    } else {
        // The split is at the last colon, so an unbracketed IPv6 address leaves colons in the host
        // and fails isHostChar.
        const auto portColon = authority.rfind(':');
        if (portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            portText = authority.substr(portColon + 1);
        }
        for (char c : host) {
            if (!isHostChar(c)) return std::nullopt;
        }
    }
    if (host.empty() || host == "[]") return std::nullopt;
    origin.host = text::asciiLower(host);
    while (!origin.host.empty() && origin.host.back() == '.') origin.host.pop_back();  // "a.cn." is "a.cn"
    if (origin.host.empty()) return std::nullopt;

    if (portText.empty()) {
        origin.port = defaultPort(origin.scheme);
    } else {
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
        if (ec != std::errc{} || ptr != portText.data() + portText.size() || value == 0 || value > 65535) {
            return std::nullopt;
        }
        origin.port = static_cast<std::uint16_t>(value);
    }
    if (origin.port == 0) return std::nullopt;
    return origin;
}

}  // namespace tavio::bridge
