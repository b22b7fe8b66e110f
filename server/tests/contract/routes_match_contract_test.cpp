// Every route the service serves is an operation of contract/operations.json with the same
// method and path, so the interface's client and the service cannot drift apart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "support/test_server.hpp"

namespace {

TEST(RouteTable, EveryRouteIsAnOperationOfTheContract) {
    std::ifstream in(TAVIO_CONTRACT_FILE);
    ASSERT_TRUE(in) << "cannot read " << TAVIO_CONTRACT_FILE;
    auto contract = nlohmann::json::parse(in);
    std::set<std::tuple<std::string, std::string, std::string>> operations;
    std::set<std::string> names;
    for (const auto& op : contract.at("operations")) {
        operations.emplace(op.at("name"), op.at("method"), op.at("path"));
        names.insert(op.at("name"));
    }

    tavio::app::Service service({.dataDir = ":memory:", .assetsDir = {},
                                 .passwordCost = tavio::iam::PasswordCost::minimal(), .outbox = nullptr});
    auto routes = service.routeList();
    ASSERT_FALSE(routes.empty());
    for (const auto& route : routes) {
        std::string full = "/api/" + route.service + route.path;
        SCOPED_TRACE(route.name + " " + route.method + " " + full);
        EXPECT_TRUE(names.count(route.name)) << "the contract has no operation of this name";
        EXPECT_TRUE(operations.count({route.name, route.method, full}))
            << "the contract names this operation with another method or path";
    }
}

}  // namespace
