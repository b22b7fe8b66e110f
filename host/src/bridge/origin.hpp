#pragma once
// The origin of a URL (scheme, host, port), the unit in which the HTTP scope and the
// content-security policy name the places the interface may reach.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavio::bridge {

struct Origin {
    std::string scheme;  // lower case, without ":"
    std::string host;    // lower case; IPv6 literals keep their brackets
    std::uint16_t port = 0;

    bool operator==(const Origin&) const = default;

    // "scheme://host" with ":port" only when it is not the scheme's default.
    std::string text() const;
};

// Reads the origin of an absolute hierarchical URL. Refuses URLs without a host, with
// user information (a classic way to disguise the real host), with a bad port, or with
// characters that have no place in a host name.
std::optional<Origin> parseOrigin(std::string_view url);

// The default port of http, https, ws and wss; 0 for other schemes.
std::uint16_t defaultPort(std::string_view scheme);

}  // namespace tavio::bridge
