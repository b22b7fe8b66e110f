/*
 * Builds the policy header from deployment settings, collecting connect sources in order without
 * duplicates.
 */
#include "bridge/content_policy.hpp"

#include <vector>

#include "bridge/origin.hpp"

namespace tavio::bridge {

namespace {

void addUnique(std::vector<std::string>& sources, std::string source) {
    for (const auto& s : sources) {
        if (s == source) return;
    }
    sources.push_back(std::move(source));
}

}  // namespace

std::string contentSecurityPolicy(const DeploymentSettings& settings) {
    std::vector<std::string> connect{"'self'"};
    if (auto service = parseOrigin(settings.serviceBaseUrl)) {
        addUnique(connect, service->text());
        Origin socket = *service;
        socket.scheme = service->scheme == "https" ? "wss" : "ws";
        addUnique(connect, socket.text());
    }
    // A service or storage URL that does not parse adds nothing; connect-src then still holds
    // 'self'.
    if (auto storage = parseOrigin(settings.storageOrigin)) addUnique(connect, storage->text());

    std::string connectSrc;
    for (const auto& source : connect) connectSrc += (connectSrc.empty() ? "" : " ") + source;

    return "default-src 'self'; "
           "script-src 'self'; "
           "style-src 'self' 'unsafe-inline'; "
           "img-src 'self' data: blob:; "
           "font-src 'self' data:; "
           "connect-src " + connectSrc + "; "
           "media-src 'self' blob:";
}

}  // namespace tavio::bridge
