#pragma once
// Where the HTTP and WebSocket services may connect: exactly the scheme, host and port
// of the service base URL and of the object-storage origin, any path. WebSocket URLs are
// judged by their HTTP equivalent (ws ↔ http, wss ↔ https).

#include <string>
#include <string_view>
#include <vector>

#include "bridge/deployment.hpp"
#include "bridge/origin.hpp"

namespace tavio::bridge {

class HttpScope {
public:
    explicit HttpScope(std::vector<Origin> allowed) : allowed_(std::move(allowed)) {}
    static HttpScope fromSettings(const DeploymentSettings& settings);

    bool allows(std::string_view url) const;
    bool allowsWebsocket(std::string_view url) const;

    // The sentence shown when a request is refused.
    static std::string refusal(std::string_view url);

    const std::vector<Origin>& origins() const { return allowed_; }

private:
    std::vector<Origin> allowed_;
};

}  // namespace tavio::bridge
