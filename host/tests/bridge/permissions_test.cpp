/*
 * Tests how Router applies the permission set. The test registers a handler for every plugin
 * command the window offers, so which calls succeed depends only on permissions. Local commands
 * are recognised through the LocalCommands predicate, and unregistered names fail. Adding the same
 * command twice throws.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "bridge/permissions.hpp"
#include "bridge/router.hpp"

namespace tavio::bridge {
namespace {

// Answers every plug-in command the window registers, so that only the permission set
// decides what the page may call.
Router routerWithEveryCommand(std::vector<std::string>& called) {
    // The predicate claims exactly one local command, and the local handler answers every such
    // call with an empty array.
    Router router(LocalCommands{
        [](std::string_view name) { return name == "list_local_cases"; },
        [](std::string_view, const nlohmann::json&) -> Result<Value> { return Value::array(); },
    });
    const char* registered[] = {
        "plugin:dialog|open",       "plugin:dialog|save",       "plugin:dialog|message",
        "plugin:dialog|ask",        "plugin:dialog|confirm",    "plugin:opener|open_url",
        "plugin:opener|open_path",  "plugin:opener|reveal_item_in_dir", "plugin:process|restart",
        "plugin:process|exit",      "plugin:http|fetch",        "plugin:shell|execute",
    };
    for (const char* name : registered) {
        // Each handler records its own name, so a test can tell whether a call actually reached a
        // handler or was stopped earlier. The name points at a string literal, so capturing the
        // pointer is enough.
        router.add(name, [&called, name](const nlohmann::json&, Reply reply) {
            called.emplace_back(name);
            reply(Value(nullptr));
        });
    }
    return router;
}

// Turns the router's callback reply into a synchronous result, waiting however long the reply
// takes.
Result<Value> call(Router& router, const std::string& name, nlohmann::json args = nlohmann::json::object()) {
    std::promise<Result<Value>> done;
    router.invoke(name, args, [&done](Result<Value> r) { done.set_value(std::move(r)); });
    return done.get_future().get();
}

TEST(PermissionSetTest, RefusesPluginCommandsOutsideTheSet) {
    std::vector<std::string> called;
    Router router = routerWithEveryCommand(called);
    struct Case {
        const char* name;
        bool allowed;
    };
    // Only four plugin commands are permitted: the open dialog, opening a URL, restarting the
    // process, and HTTP fetch. Every other registered command is refused.
    const Case cases[] = {
        {"plugin:dialog|open", true},
        {"plugin:dialog|save", false},
        {"plugin:dialog|message", false},
        {"plugin:dialog|ask", false},
        {"plugin:dialog|confirm", false},
        {"plugin:opener|open_url", true},
        {"plugin:opener|open_path", false},
        {"plugin:opener|reveal_item_in_dir", false},
        {"plugin:process|restart", true},
        {"plugin:process|exit", false},
        {"plugin:http|fetch", true},
        {"plugin:shell|execute", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        called.clear();
        auto result = call(router, c.name);
        EXPECT_EQ(result.ok(), c.allowed);
        // A refused command must never reach its handler, and its failure text must equal
        // refusedCommandMessage for that name.
        EXPECT_EQ(called.size(), c.allowed ? 1u : 0u);
        if (!c.allowed) {
            EXPECT_EQ(result.message(), refusedCommandMessage(c.name));
        }
    }
}

TEST(PermissionSetTest, LocalCommandsAlwaysPassAndUnknownOnesFail) {
    std::vector<std::string> called;
    Router router = routerWithEveryCommand(called);
    EXPECT_TRUE(call(router, "list_local_cases").ok());
    // Permitted but not offered by this build: a clear failure, not a hang.
    auto missing = call(router, "plugin:updater|check");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("plugin:updater|check"), std::string::npos);
    EXPECT_FALSE(call(router, "scan_case_root_typo").ok());
    // An array instead of an object is rejected even for a permitted command.
    EXPECT_FALSE(call(router, "plugin:dialog|open", nlohmann::json::array()).ok());
}

TEST(PermissionSetTest, DuplicateRegistrationIsRefused) {
    std::vector<std::string> called;
    Router router = routerWithEveryCommand(called);
    // The name already has a handler from routerWithEveryCommand, so adding another throws
    // std::logic_error.
    EXPECT_THROW(router.add("plugin:http|fetch", [](const nlohmann::json&, Reply) {}), std::logic_error);
}

}  // namespace
}  // namespace tavio::bridge
