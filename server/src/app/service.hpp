#pragma once
// The whole local service in one object: the store, every service's route table, the
// terms and privacy pages and the built interface. The program and the tests make one of
// these and put an HTTP server in front of it.

#include <filesystem>
#include <memory>
#include <string>

#include "http/server.hpp"
#include "iam/outbox.hpp"
#include "iam/passwords.hpp"

namespace tavio::app {

struct ServiceConfig {
    std::filesystem::path dataDir;    // the SQLite file lives here; ":memory:" keeps nothing
    std::filesystem::path assetsDir;  // the built interface (may be missing)
    iam::PasswordCost passwordCost = iam::PasswordCost::interactive();
    iam::Outbox* outbox = nullptr;    // where codes go; the console when null
};

class Service : public http::Application {
public:
    explicit Service(ServiceConfig config);
    ~Service() override;

    std::size_t bodyLimit(http::Method method, std::string_view path) const override;
    http::Response handle(const http::Request& request) override;

    // Every route of every service: what the contract check compares.
    struct RouteInfo {
        std::string name;
        std::string method;
        std::string path;  // inside the service, with the "/tenants/{tenantId}" prefix when tenant-scoped
        std::string service;
        bool tenantScoped;
    };
    std::vector<RouteInfo> routeList() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tavio::app
