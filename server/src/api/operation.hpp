#pragma once
// One operation of the cloud contract, as contract/operations.json lists it. The build
// writes every operation as a constant (api/operations.hpp, namespace api::op), so a route
// names its operation — op::main_listMatters — and cannot name one that does not exist or
// get its method or path wrong.

#include <string_view>

#include "api/message.hpp"

namespace tavio::api {

struct Operation {
    std::string_view name;     // "main.listMatters"
    Method method;
    std::string_view path;     // the whole path template, "/api/main/tenants/{tenantId}/matters"
    std::string_view service;  // "iam", "main", "ai", "knowledge"
    bool tenantScoped;         // under "/api/<service>/tenants/{tenantId}"
    std::string_view container;  // "matter" or "workspace" for operations served once per kind
    bool stream;               // answers with text/event-stream
};

}  // namespace tavio::api
