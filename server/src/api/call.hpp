#pragma once
// What a handler receives: the request, the decoded path parameters, the parsed JSON body,
// and who is calling (the signed-in user and, on tenant paths, their membership).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/message.hpp"

namespace tavio::api {

struct Principal {
    std::string userId;
    std::string email;
    std::string sessionId;
};

struct Membership {
    std::string tenantId;
    std::string role;  // "owner", "admin", "member"
    std::string tenantType;  // "personal", "team"
};

struct Call {
    const Request& request;
    std::vector<std::pair<std::string, std::string>> params;  // decoded path parameters
    std::vector<std::pair<std::string, std::string>> queryPairs;
    nlohmann::json body;  // null when the request had no body
    std::optional<Principal> principal;
    std::optional<Membership> membership;

    // A path parameter of the route template (always present when the route matched).
    const std::string& param(std::string_view name) const;
    // A query member, when given.
    std::optional<std::string> query(std::string_view name) const;
    // The signed-in user; routes that allow anonymous calls must not ask for it.
    const Principal& user() const;
    // The caller's membership of the path's tenant (tenant routes only).
    const Membership& tenant() const;
    // The body as an object: an absent body counts as {}, any other JSON value is refused.
    const nlohmann::json& object() const;
};

}  // namespace tavio::api
