#pragma once
// "plugin:http|…": the interface's HTTP exchanges through the host, limited to the HTTP
// scope. A request id names the request until its head arrives; the body then has its
// own resource id and is pulled chunk by chunk as raw bytes.

#include "bridge/http_scope.hpp"
#include "bridge/resources.hpp"
#include "bridge/router.hpp"
#include "plugins/http/http_engine.hpp"

namespace tavio::plugins::http {

// `engine` and `resources` must outlive the router's use of the commands; the engine
// must also outlive the resource table (closing a resource cancels its transfer).
void registerHttp(bridge::Router& router, HttpEngine& engine, bridge::ResourceTable& resources,
                  bridge::HttpScope scope);

EngineOptions engineOptionsFor(const bridge::HttpScope& scope);

// Reads the "clientConfig" argument of "plugin:http|fetch".
Result<HttpRequest> readClientConfig(const nlohmann::json& args, const bridge::HttpScope& scope);

}  // namespace tavio::plugins::http
