#pragma once
// The static configuration of the desktop program, fixed at build time and read once at
// start: product facts, the main window, the content-security policy, the HTTP scope and
// the embedded interface.

#include <optional>
#include <string>

#include "bridge/assets.hpp"
#include "bridge/deployment.hpp"
#include "bridge/http_scope.hpp"
#include "core/result.hpp"
#include "platform/desktop.hpp"

namespace tavio::app {

struct AppConfig {
    std::string productName;
    std::string identifier;
    std::string description;
    bridge::DeploymentSettings settings;
    platform::WindowSpec window;
    std::string contentPolicy;
    std::optional<bridge::HttpScope> scope;
    const bridge::AssetTable* assets = nullptr;
};

Result<AppConfig> buildConfig();

// Builds the configuration on its own thread with an 8 MiB stack and waits for it.
// Failing to create the thread is reported like a failed build.
Result<AppConfig> buildConfigOnLargeStack();

}  // namespace tavio::app
