#pragma once
// Answers every request of the application's own scheme: "/__ipc__/<command>" carries
// interface calls to the router; every other path is an embedded interface file.

#include <string>

#include "bridge/assets.hpp"
#include "bridge/router.hpp"
#include "platform/scheme.hpp"

namespace tavio::bridge {

inline constexpr std::string_view kIpcPrefix = "/__ipc__/";

class SchemeServer {
public:
    SchemeServer(const AssetTable& assets, std::string contentPolicy, Router& router)
        : assets_(assets), policy_(std::move(contentPolicy)), router_(router) {}

    void handle(const platform::SchemeRequest& request, platform::SchemeResponder respond);

private:
    void handleCall(const platform::SchemeRequest& request, platform::SchemeResponder respond);
    void handleAsset(const platform::SchemeRequest& request, platform::SchemeResponder respond);

    const AssetTable& assets_;
    std::string policy_;
    Router& router_;
};

}  // namespace tavio::bridge
