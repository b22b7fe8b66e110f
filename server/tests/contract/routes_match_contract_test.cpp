// Every route the service serves is an operation of contract/operations.json with the same
// method and path, so the interface's client and the service cannot drift apart; and the
// operations not yet served are listed per service group.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "api/operations.hpp"
#include "support/test_server.hpp"

namespace {

using Served = std::set<std::pair<std::string, std::string>>;  // method and path

tavio::app::Service memoryService() {
    return tavio::app::Service({.dataDir = ":memory:", .assetsDir = {},
                                .passwordCost = tavio::iam::PasswordCost::minimal(), .outbox = nullptr,
                                .hostNames = {}});
}

TEST(RouteTable, EveryRouteIsAnOperationOfTheContract) {
    std::ifstream in(TAVIO_CONTRACT_FILE);
    ASSERT_TRUE(in) << "cannot read " << TAVIO_CONTRACT_FILE;
    auto contract = nlohmann::json::parse(in);
    std::set<std::tuple<std::string, std::string, std::string>> operations;
    for (const auto& op : contract.at("operations")) operations.emplace(op.at("name"), op.at("method"), op.at("path"));

    auto service = memoryService();
    auto served = service.servedOperations();
    ASSERT_FALSE(served.empty());
    for (const auto* op : served) {
        std::string method(tavio::api::methodText(op->method));
        SCOPED_TRACE(std::string(op->name) + " " + method + " " + std::string(op->path));
        EXPECT_TRUE(operations.count({std::string(op->name), method, std::string(op->path)}))
            << "the contract names this operation with another method or path";
    }
}

// Not a check: the report of what remains to be built. An operation counts as served when
// its method and path are (two names may share one route).
TEST(RouteTable, ReportsTheOperationsNotYetServed) {
    auto service = memoryService();
    Served served;
    for (const auto* op : service.servedOperations()) {
        served.emplace(tavio::api::methodText(op->method), op->path);
    }
    std::map<std::string, std::vector<std::string>> missing;  // by service group
    std::map<std::string, int> total;
    for (const auto* op : tavio::api::kContractOperations) {
        std::string service(op->service);
        ++total[service];
        if (served.count({std::string(tavio::api::methodText(op->method)), std::string(op->path)})) continue;
        std::string line = std::string(op->name) + (op->container.empty() ? "" : " (" + std::string(op->container) + ")");
        missing[service].push_back(line);
    }
    std::cout << "Contract operations not yet served:\n";
    for (const auto& [service, count] : total) {
        std::cout << "  " << service << ": " << missing[service].size() << " of " << count << "\n";
        for (const auto& line : missing[service]) std::cout << "    " << line << "\n";
    }
}

}  // namespace
