/*
 * Tests the credentials plugin. TokenStore keeps a sign-in token both in a SecretBackend and in
 * memory, and registerCredentials exposes get_token, set_token and delete_token through a Router
 * and a SerialWorker. FakeBackend keeps the token in an optional owned by the test and can be made
 * to fail from a chosen call onwards. That failure mode shows the in-memory fallback and the
 * persistent flag in set_token's answer.
 */
#include <gtest/gtest.h>

#include <future>

#include "plugins/credentials/credentials_plugin.hpp"

namespace tavio::plugins::credentials {
namespace {

using bridge::Value;

// A credential store that works, or fails from a given call on (no Secret Service).
struct FakeBackend : SecretBackend {
    std::optional<std::string>* keyring;
    int callsUntilFailure;
    FakeBackend(std::optional<std::string>* k, int failAfter) : keyring(k), callsUntilFailure(failAfter) {}
    // Because of the post-decrement, a value of 1 lets the first call work and makes every later
    // call fail, while 0 makes every call fail.
    bool broken() { return callsUntilFailure-- <= 0; }
    Result<std::optional<std::string>> lookup() override {
        if (broken()) return fail("no secret service");
        return *keyring;
    }
    Result<void> store(const std::string& s) override {
        if (broken()) return fail("no secret service");
        *keyring = s;
        return {};
    }
    Result<void> clear() override {
        if (broken()) return fail("no secret service");
        keyring->reset();
        return {};
    }
};

// invoke answers through a callback, so the promise makes call block until the answer arrives,
// whichever thread delivers it.
Result<Value> call(bridge::Router& router, const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
    std::promise<Result<Value>> done;
    router.invoke(name, args, [&done](Result<Value> r) { done.set_value(std::move(r)); });
    return done.get_future().get();
}

TEST(CredentialsTest, TheTokenLivesInTheCredentialStore) {
    std::optional<std::string> keyring = "earlier-token";
    // A budget of 1000 working calls is more than this test makes, so the backend never fails
    // here.
    TokenStore store(std::make_unique<FakeBackend>(&keyring, 1000));
    bridge::SerialWorker worker;
    bridge::Router router{bridge::LocalCommands{}};
    registerCredentials(router, store, worker);

    EXPECT_EQ(*call(router, "plugin:credentials|get_token"), "earlier-token");  // from a previous run
    auto stored = call(router, "plugin:credentials|set_token", {{"token", "t-1"}});
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->dump(), R"({"persistent":true})");
    EXPECT_EQ(keyring, "t-1");
    EXPECT_EQ(*call(router, "plugin:credentials|get_token"), "t-1");
    ASSERT_TRUE(call(router, "plugin:credentials|delete_token").ok());
    EXPECT_FALSE(keyring.has_value());
    EXPECT_TRUE(call(router, "plugin:credentials|get_token")->is_null());
    EXPECT_TRUE(store.persistent());

    // A missing, empty or non-string token is refused.
    for (const auto& bad : {nlohmann::json::object(), nlohmann::json{{"token", ""}}, nlohmann::json{{"token", 5}}}) {
        EXPECT_FALSE(call(router, "plugin:credentials|set_token", bad).ok());
    }
}

TEST(CredentialsTest, WithoutAStoreTheTokenStaysInMemoryOnly) {
    struct Case {
        const char* name;
        int failAfter;  // calls that still work before the store goes away
    };
    for (const Case& c : {Case{"unreachable from the start", 0}, Case{"lost after the first read", 1}}) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> keyring;
        TokenStore store(std::make_unique<FakeBackend>(&keyring, c.failAfter));
        bridge::SerialWorker worker;
        bridge::Router router{bridge::LocalCommands{}};
        registerCredentials(router, store, worker);
        EXPECT_TRUE(call(router, "plugin:credentials|get_token")->is_null());
        // The answer to storing says the sign-in will not be remembered.
        EXPECT_EQ(call(router, "plugin:credentials|set_token", {{"token", "t-2"}})->dump(), R"({"persistent":false})");
        // When the store fails, the token is still kept in memory, the keyring stays empty and
        // persistent() reports false.
        EXPECT_EQ(store.get(), "t-2");
        EXPECT_FALSE(keyring.has_value());
        EXPECT_FALSE(store.persistent());
        // remove also clears the in-memory copy.
        store.remove();
        EXPECT_FALSE(store.get().has_value());
    }
}

}  // namespace
}  // namespace tavio::plugins::credentials
