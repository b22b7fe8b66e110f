/*
 * Keeps a list of allowed origins and answers whether a URL's scheme, host and port are all in it.
 */
#include "bridge/http_scope.hpp"

#include <algorithm>

namespace tavio::bridge {

HttpScope HttpScope::fromSettings(const DeploymentSettings& settings) {
    std::vector<Origin> allowed;
    for (const std::string* url : {&settings.serviceBaseUrl, &settings.storageOrigin}) {
        auto origin = parseOrigin(*url);
        // Only http(s) origins enter the list, without repeats, so a storage origin equal to the
        // service origin appears once.
        if (!origin || (origin->scheme != "http" && origin->scheme != "https")) continue;
        if (std::find(allowed.begin(), allowed.end(), *origin) == allowed.end()) allowed.push_back(*origin);
    }
    return HttpScope(std::move(allowed));
}

bool HttpScope::allows(std::string_view url) const {
    const auto origin = parseOrigin(url);
    if (!origin) return false;
    return std::find(allowed_.begin(), allowed_.end(), *origin) != allowed_.end();
}

bool HttpScope::allowsWebsocket(std::string_view url) const {
    auto origin = parseOrigin(url);
    if (!origin) return false;
    if (origin->scheme == "ws") {
        origin->scheme = "http";
    } else if (origin->scheme == "wss") {
        origin->scheme = "https";
    } else {
        return false;
    }
    return std::find(allowed_.begin(), allowed_.end(), *origin) != allowed_.end();
}

std::string HttpScope::refusal(std::string_view url) {
    return "不允许访问该地址：" + std::string(url);
}

}  // namespace tavio::bridge
