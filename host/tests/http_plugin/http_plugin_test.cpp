// The HTTP plug-in through its commands, against a loopback server.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "loopback_http_server.hpp"
#include "plugins/http/http_plugin.hpp"

namespace tavio::plugins::http {
namespace {

using bridge::Value;
using nlohmann::json;
using testing::Connection;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;

// Members are built in declaration order. The engine's options come from the scope, and the router
// needs the engine, resources and scope to register the HTTP commands.
struct Harness {
    bridge::HttpScope scope;
    HttpEngine engine;
    bridge::ResourceTable resources;
    bridge::Router router{bridge::LocalCommands{}};

    explicit Harness(std::uint16_t port, EngineOptions tweak = {})
        : scope({bridge::Origin{"http", "127.0.0.1", port}}), engine(with(engineOptionsFor(scope), tweak)) {
        registerHttp(router, engine, resources, scope);
    }
    ~Harness() {
        // Resources first: closing them cancels their transfers on the engine.
        for (std::uint32_t rid = 1; rid < 64; ++rid) resources.close(rid);
    }

    // Only highWater is taken from the tweak, and only when it is set, so a default tweak leaves
    // the scope-derived options unchanged.
    static EngineOptions with(EngineOptions options, const EngineOptions& tweak) {
        if (tweak.highWater) options.highWater = tweak.highWater;
        return options;
    }

    // Blocks the test thread on a promise until the router's callback delivers the result. After
    // 15 seconds it gives up with a "timed out" failure, so a hung command fails the test instead
    // of stalling it.
    Result<Value> call(const std::string& name, json args) {
        std::promise<Result<Value>> done;
        router.invoke(name, args, [&done](Result<Value> r) { done.set_value(std::move(r)); });
        auto future = done.get_future();
        if (future.wait_for(std::chrono::seconds(15)) != std::future_status::ready) return fail("timed out");
        return future.get();
    }

    Result<Value> fetch(const std::string& url, const std::string& method = "GET", json data = nullptr,
                        json headers = json::array()) {
        // Headers travel as an array of [name, value] pairs. The answer to this command is the
        // request's resource id, which fetch_send then takes.
        json config = {{"method", method}, {"url", url}, {"headers", headers}, {"data", data}};
        return call("plugin:http|fetch", {{"clientConfig", config}});
    }

    // Reads a body to its end; returns the bytes and how many reads it took.
    std::string readAll(std::uint64_t bodyRid, int* reads = nullptr) {
        std::string out;
        // Every chunk ends in a flag byte: 0 means more may follow, so it is stripped, and 1 marks
        // the end and must stand alone. For example, a chunk "data: one\n\n" plus 0 appends 11
        // bytes. The final 1-only read is counted in reads.
        for (int i = 0; i < 10000; ++i) {
            auto chunk = call("plugin:http|fetch_read_body", {{"rid", bodyRid}});
            EXPECT_TRUE(chunk.ok()) << chunk.message();
            if (!chunk.ok()) break;
            const auto& bytes = chunk->get_binary();
            EXPECT_FALSE(bytes.empty());
            if (reads) *reads = i + 1;
            if (bytes.back() == 1) {
                EXPECT_EQ(bytes.size(), 1u);
                break;
            }
            out.append(bytes.begin(), bytes.end() - 1);
        }
        return out;
    }

    // Polls every 10 ms, 200 times, so it waits at most about two seconds for the engine to finish
    // its transfers.
    bool waitUntilIdle() {
        for (int i = 0; i < 200; ++i) {
            if (engine.activeTransfers() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

void answer(Connection& c, const std::string& status, const std::string& headers, const std::string& body) {
    // Each header passed in must already end in CRLF. The Content-Length is computed here, so the
    // body can be any bytes.
    c.write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST(HttpPluginTest, StreamsABodyAsItArrives) {
    // Sends a chunked body whose size lines are hex: "data: one\n\n" is 11 bytes, so its size line
    // is "b". The 60 ms pauses make the pieces reach the client separately.
    LoopbackHttpServer server([](const ReceivedRequest&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nX-Run: 7\r\nTransfer-Encoding: chunked\r\n\r\n");
        for (const char* part : {"data: one\n\n", "data: two\n\n", "data: three\n\n"}) {
            const std::string text = part;
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", text.size());
            c.write(size + text + "\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        c.write("0\r\n\r\n");
    });
    Harness h(server.port());
    auto rid = h.fetch(server.url("/api/ai/runs/1/events"));
    ASSERT_TRUE(rid.ok()) << rid.message();
    auto head = h.call("plugin:http|fetch_send", {{"rid", *rid}});
    ASSERT_TRUE(head.ok()) << head.message();
    EXPECT_EQ((*head)["status"], 200);
    EXPECT_EQ((*head)["statusText"], "OK");
    EXPECT_EQ((*head)["url"], server.url("/api/ai/runs/1/events"));
    // Response headers come back as [name, value] pairs with the name's case kept.
    EXPECT_NE((*head)["headers"].dump().find(R"(["X-Run","7"])"), std::string::npos);
    int reads = 0;
    EXPECT_EQ(h.readAll((*head)["rid"].get<std::uint64_t>(), &reads), "data: one\n\ndata: two\n\ndata: three\n\n");
    EXPECT_GE(reads, 3);  // the pieces arrived apart, not as one buffered answer
    EXPECT_TRUE(h.waitUntilIdle());
    // Reading to the end releases both the request and the body resources.
    EXPECT_EQ(h.resources.size(), 0u);
}

TEST(HttpPluginTest, SendsMethodHeadersAndBinaryBody) {
    LoopbackHttpServer server([](const ReceivedRequest& r, Connection& c) {
        answer(c, "201 Created", "Content-Type: application/json\r\n", "{\"size\":" + std::to_string(r.body.size()) + "}");
    });
    Harness h(server.port());
    // NUL, 255 and CRLF bytes check that the body passes through unaltered. The server echoes its
    // length, 7.
    const std::vector<std::uint8_t> body = {0, 1, 2, 0, 255, '\r', '\n'};
    auto rid = h.fetch(server.url("/upload?x=1"), "put", Value::binary(body),
                       json::array({json::array({"Content-Type", "application/octet-stream"}),
                                    json::array({"Authorization", "Bearer t"})}));
    ASSERT_TRUE(rid.ok()) << rid.message();
    auto head = h.call("plugin:http|fetch_send", {{"rid", *rid}});
    ASSERT_TRUE(head.ok()) << head.message();
    EXPECT_EQ((*head)["status"], 201);
    EXPECT_EQ(h.readAll((*head)["rid"].get<std::uint64_t>()), "{\"size\":7}");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The lower-case method given to fetch is sent upper-cased.
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].target, "/upload?x=1");
    // The server side stores header names in lower case.
    EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer t");
    EXPECT_EQ(requests[0].body, std::string(body.begin(), body.end()));
}

TEST(HttpPluginTest, NoContentEndsAtOnce) {
    // A 204 with no Content-Length must end the body without waiting for more bytes.
    LoopbackHttpServer server([](const ReceivedRequest&, Connection& c) { c.write("HTTP/1.1 204 No Content\r\n\r\n"); });
    Harness h(server.port());
    auto rid = h.fetch(server.url("/desktop/latest.json"));
    ASSERT_TRUE(rid.ok());
    auto head = h.call("plugin:http|fetch_send", {{"rid", *rid}});
    ASSERT_TRUE(head.ok()) << head.message();
    EXPECT_EQ((*head)["status"], 204);
    auto chunk = h.call("plugin:http|fetch_read_body", {{"rid", (*head)["rid"]}});
    ASSERT_TRUE(chunk.ok());
    // The first read carries nothing but the end flag.
    EXPECT_EQ(Value::binary_t::container_type(chunk->get_binary()), (std::vector<std::uint8_t>{1}));
    // The body resource is gone once it ended.
    EXPECT_FALSE(h.call("plugin:http|fetch_read_body", {{"rid", (*head)["rid"]}}).ok());
}

TEST(HttpPluginTest, CancellingMidBodyFreesTheConnection) {
    std::promise<bool> peerClosed;
    LoopbackHttpServer server([&peerClosed](const ReceivedRequest&, Connection& c) {
        // The declared length is far beyond the 64 KiB actually sent, so the body never ends by
        // itself. The server then reports whether the client closed the socket within five
        // seconds.
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
        c.write(std::string(64 * 1024, 'x'));
        peerClosed.set_value(c.peerClosedWithin(5000));
    });
    Harness h(server.port());
    auto rid = h.fetch(server.url("/big"));
    auto head = h.call("plugin:http|fetch_send", {{"rid", *rid}});
    ASSERT_TRUE(head.ok()) << head.message();
    const auto bodyRid = (*head)["rid"];
    std::size_t received = 0;
    while (received < 64 * 1024) {  // everything the server sent before it stalled
        auto chunk = h.call("plugin:http|fetch_read_body", {{"rid", bodyRid}});
        ASSERT_TRUE(chunk.ok());
        // No read before cancelling may carry the end flag, since the body is incomplete.
        ASSERT_EQ(chunk->get_binary().back(), 0);
        received += chunk->get_binary().size() - 1;
    }

    // A read waiting for bytes that never come is answered by the cancellation.
    std::promise<Result<Value>> pending;
    h.router.invoke("plugin:http|fetch_read_body", {{"rid", bodyRid}},
                    [&pending](Result<Value> r) { pending.set_value(std::move(r)); });
    // Gives the read time to be waiting on the engine before the cancel arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(h.call("plugin:http|fetch_cancel_body", {{"rid", bodyRid}}).ok());

    auto cancelled = pending.get_future();
    ASSERT_EQ(cancelled.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto result = cancelled.get();
    ASSERT_FALSE(result.ok());
    // The waiting read fails with kCancelled, not with a read error.
    EXPECT_EQ(result.message(), kCancelled);
    EXPECT_TRUE(h.waitUntilIdle());
    EXPECT_EQ(h.resources.size(), 0u);
    EXPECT_TRUE(peerClosed.get_future().get());  // the socket was really closed
}

TEST(HttpPluginTest, CancellingBeforeTheHeadFailsTheSend) {
    // Never answers; it only waits up to three seconds for the client to drop the connection.
    LoopbackHttpServer server([](const ReceivedRequest&, Connection& c) { (void)c.peerClosedWithin(3000); });
    Harness h(server.port());
    auto rid = h.fetch(server.url("/slow"));
    std::promise<Result<Value>> sent;
    h.router.invoke("plugin:http|fetch_send", {{"rid", *rid}}, [&sent](Result<Value> r) { sent.set_value(std::move(r)); });
    // Lets the send get under way before fetch_cancel is issued on the same request id.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(h.call("plugin:http|fetch_cancel", {{"rid", *rid}}).ok());
    auto result = sent.get_future().get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), kCancelled);
    EXPECT_TRUE(h.waitUntilIdle());
    EXPECT_EQ(h.resources.size(), 0u);
}

TEST(HttpPluginTest, RefusedConnectionFailsTheSend) {
    const auto port = testing::closedPort();
    // The URL is inside the scope, so the failure comes from the connection attempt, not from the
    // scope check.
    Harness h(port);
    auto rid = h.fetch("http://127.0.0.1:" + std::to_string(port) + "/api/iam/login", "POST");
    ASSERT_TRUE(rid.ok());
    auto head = h.call("plugin:http|fetch_send", {{"rid", *rid}});
    ASSERT_FALSE(head.ok());
    // Matching "onnect" accepts either capitalisation of "connect" in the error text.
    EXPECT_NE(head.message().find("onnect"), std::string::npos) << head.message();
    EXPECT_TRUE(h.waitUntilIdle());
    EXPECT_EQ(h.resources.size(), 0u);
}

TEST(HttpPluginTest, RequestsOutsideTheScopeAreRefused) {
    LoopbackHttpServer other([](const ReceivedRequest&, Connection& c) { answer(c, "200 OK", "", "secret"); });
    LoopbackHttpServer service([&other](const ReceivedRequest& r, Connection& c) {
        if (r.target == "/away") {
            answer(c, "302 Found", "Location: " + other.url("/steal") + "\r\n", "");
        } else {
            answer(c, "307 Temporary Redirect", "Location: /final\r\n", "");
        }
    });
    Harness h(service.port());
    struct Case {
        std::string url;
        const char* why;
    };
    const Case refused[] = {
        {other.url("/api/iam/login"), "another port on the same host"},
        {"http://localhost:" + std::to_string(service.port()) + "/x", "same port, other host name"},
        {"https://127.0.0.1:" + std::to_string(service.port()) + "/x", "other scheme"},
        {"file:///etc/passwd", "not http"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        auto rid = h.fetch(c.url);
        ASSERT_FALSE(rid.ok());
        // Each is refused already at fetch, with the scope's own refusal text for that URL.
        EXPECT_EQ(rid.message(), bridge::HttpScope::refusal(c.url));
    }
    EXPECT_TRUE(other.requests().empty());

    // A redirect is followed only inside the scope.
    auto rid = h.fetch(service.url("/away"));
    // The 302 from /away points at the other server, so following it would leave the scope.
    auto head = h.call("plugin:http|fetch_send", {{"rid", *rid}});
    ASSERT_FALSE(head.ok());
    EXPECT_EQ(head.message(), bridge::HttpScope::refusal(other.url("/steal")));
    // The refused redirect never reached the other server.
    EXPECT_TRUE(other.requests().empty());
}

TEST(HttpPluginTest, BadArgumentsAreRefused) {
    // No server listens here; every call must fail during argument checks, before any connection.
    Harness h(8787);
    const json bad[] = {
        json::object(),
        {{"clientConfig", {{"url", 5}}}},
        {{"clientConfig", {{"url", "http://127.0.0.1:8787/"}, {"method", "GE T"}}}},
        {{"clientConfig", {{"url", "http://127.0.0.1:8787/"}, {"headers", {{"X-A", "a\r\nInjected: 1"}}}}}},
        {{"clientConfig", {{"url", "http://127.0.0.1:8787/"}, {"headers", {{"X-A"}}}}}},
        {{"clientConfig", {{"url", "http://127.0.0.1:8787/"}, {"data", {1, 2, 3}}}}},  // numbers are not bytes
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.dump());
        EXPECT_FALSE(h.call("plugin:http|fetch", args).ok());
    }
    // Sending with an id that was never issued must fail.
    EXPECT_FALSE(h.call("plugin:http|fetch_send", {{"rid", 999}}).ok());
    // None of the refused fetches leaves a resource behind.
    EXPECT_EQ(h.resources.size(), 0u);
}

}  // namespace
}  // namespace tavio::plugins::http
