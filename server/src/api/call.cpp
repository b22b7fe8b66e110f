/*
 * Lookup helpers for Call. Parameters and queries are searched linearly, and the first matching
 * key wins. Accessors throw logic_error for handler mistakes, while a bad body throws an ApiError
 * the client sees.
 */
#include "api/call.hpp"

#include <stdexcept>

#include "api/api_error.hpp"

namespace tavio::api {

const std::string& Call::param(std::string_view name) const {
    for (const auto& [key, value] : params) {
        if (key == name) return value;
    }
    throw std::logic_error("route has no parameter " + std::string(name));
}

// For a repeated key such as "?a=1&a=2", this returns "1".
std::optional<std::string> Call::query(std::string_view name) const {
    for (const auto& [key, value] : queryPairs) {
        if (key == name) return value;
    }
    return std::nullopt;
}

const Principal& Call::user() const {
    if (!principal) throw std::logic_error("anonymous call asked for its user");
    return *principal;
}

const Membership& Call::tenant() const {
    if (!membership) throw std::logic_error("call outside a tenant asked for its membership");
    return *membership;
}

// The static empty object lets an absent body be returned by reference. The field path "" names
// the whole body.
const nlohmann::json& Call::object() const {
    static const nlohmann::json empty = nlohmann::json::object();
    if (body.is_null()) return empty;
    if (!body.is_object()) throw ApiError::validation({{"", "请求内容须为 JSON 对象"}});
    return body;
}

}  // namespace tavio::api
