#pragma once
// The content-security policy every page of the embedded interface is served with.

#include <string>

#include "bridge/deployment.hpp"

namespace tavio::bridge {

// Scripts and styles only from the application's own origin; the page may connect to
// its own origin (which also carries the host's command endpoint), the service origin
// over HTTP(S) and WebSocket, and the object-storage origin.
std::string contentSecurityPolicy(const DeploymentSettings& settings);

}  // namespace tavio::bridge
