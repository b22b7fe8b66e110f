#include "bridge/content_policy.hpp"

#include <vector>

#include "bridge/origin.hpp"

namespace tavio::bridge {

namespace {

void add_unique(std::vector<std::string>& sources, std::string source) {
    for (const auto& s : sources) {
        if (s == source) return;
    }
    sources.push_back(std::move(source));
}

}  // namespace

std::string content_security_policy(const DeploymentSettings& settings) {
    std::vector<std::string> connect{"'self'"};
    if (auto service = parse_origin(settings.service_base_url)) {
        add_unique(connect, service->text());
        Origin socket = *service;
        socket.scheme = service->scheme == "https" ? "wss" : "ws";
        add_unique(connect, socket.text());
    }
    if (auto storage = parse_origin(settings.storage_origin)) add_unique(connect, storage->text());

    std::string connect_src;
    for (const auto& source : connect) connect_src += (connect_src.empty() ? "" : " ") + source;

    return "default-src 'self'; "
           "script-src 'self'; "
           "style-src 'self' 'unsafe-inline'; "
           "img-src 'self' data: blob:; "
           "font-src 'self' data:; "
           "connect-src " + connect_src + "; "
           "media-src 'self' blob:";
}

}  // namespace tavio::bridge
