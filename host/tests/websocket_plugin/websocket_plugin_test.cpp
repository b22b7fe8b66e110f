// The WebSocket plug-in through its commands, against a loopback echo server.

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <condition_variable>
#include <future>
#include <thread>

#include "plugins/websocket/websocket_plugin.hpp"

namespace tavio::plugins::websocket {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using bridge::Value;
using nlohmann::json;

// Echoes each message with its kind; the text "close-me" makes it close with 4000 "bye".
class EchoServer {
public:
    // Binds to port 0, so the system picks a free port; it is known through port() before any
    // client connects. io_ is declared before acceptor_ because the acceptor is built on it. The
    // thread serves exactly one connection and then ends.
    EchoServer() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this] {
            beast::error_code ec;
            asio::ip::tcp::socket socket(io_);
            acceptor_.accept(socket, ec);
            if (ec) return;
            ws::stream<asio::ip::tcp::socket> stream(std::move(socket));
            stream.accept(ec);
            for (;;) {
                beast::flat_buffer buffer;
                stream.read(buffer, ec);
                if (ec) return;
                const std::string text = beast::buffers_to_string(buffer.data());
                if (stream.got_text() && text == "close-me") {
                    // Sends a close frame with code 4000 and reason "bye"; the read that follows
                    // ends when the client's close reply completes the handshake or the connection
                    // drops.
                    stream.close(ws::close_reason(static_cast<ws::close_code>(4000), "bye"), ec);
                    beast::flat_buffer drain;
                    stream.read(drain, ec);  // until the client's close answer
                    return;
                }
                // Answers in the same kind, text or binary, as the message just read.
                stream.text(stream.got_text());
                stream.write(buffer.data(), ec);
                if (ec) return;
            }
        });
    }
    // If no client ever connected, the connection made here ends the blocking accept and the
    // thread's serving loop fails at once. If the thread is still serving a client, join waits for
    // that connection to end.
    ~EchoServer() {
        // A blocking accept does not notice the acceptor closing: knock once instead.
        asio::io_context io;
        asio::ip::tcp::socket knock(io);
        beast::error_code ignored;
        knock.connect(acceptor_.local_endpoint(), ignored);
        knock.close(ignored);
        thread_.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
};

struct RecordingPage : bridge::PageCallbacks {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Value> records;
    void call(std::uint64_t, const Value& payload) override {
        std::lock_guard lock(mutex);
        records.push_back(payload);
        changed.notify_all();
    }
    // Waits up to 10 s for at least `count` records; false means they did not arrive in time.
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return records.size() >= count; });
    }
};

// Members are declared before the constructor uses them. The router is destroyed first, then the
// service, then the page.
struct Harness {
    std::shared_ptr<RecordingPage> page = std::make_shared<RecordingPage>();
    WebSocketService service;
    bridge::Router router{bridge::LocalCommands{}};
    explicit Harness(std::uint16_t port) {
        registerWebsocket(router, service, bridge::HttpScope({bridge::Origin{"http", "127.0.0.1", port}}), page);
    }
    Result<Value> call(const std::string& name, const json& args) {
        std::promise<Result<Value>> done;
        router.invoke(name, args, [&done](Result<Value> r) { done.set_value(std::move(r)); });
        auto future = done.get_future();
        // Gives up after 10 s with a "timed out" failure.
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return fail("timed out");
        return future.get();
    }
};

TEST(WebSocketPluginTest, TextBinaryAndTheServersCloseArriveInOrder) {
    EchoServer server;
    Harness h(server.port());
    auto id = h.call("plugin:websocket|connect",
                     {{"url", "ws://127.0.0.1:" + std::to_string(server.port()) + "/api/ai/speech/stream"},
                      {"onMessage", "__CHANNEL__:41"}});
    ASSERT_TRUE(id.ok()) << id.message();

    json text = {{"type", "Text"}, {"data", R"({"type":"start","language":"zh"})"}};
    ASSERT_TRUE(h.call("plugin:websocket|send", {{"id", *id}, {"message", text}}).ok());
    json frame = {{"type", "Binary"}, {"data", json::binary({0, 1, 254, 255})}};
    ASSERT_TRUE(h.call("plugin:websocket|send", {{"id", *id}, {"message", frame}}).ok());
    ASSERT_TRUE(h.call("plugin:websocket|send", {{"id", *id}, {"message", {{"type", "Text"}, {"data", "close-me"}}}}).ok());

    // Two echoes, the server's close and the end of the channel make four records.
    ASSERT_TRUE(h.page->waitFor(4));
    std::lock_guard lock(h.page->mutex);
    const auto& r = h.page->records;
    // Comparing dump text pins the key order and the numbering from index 0, as well as the
    // content.
    EXPECT_EQ(r[0].dump(), R"({"index":0,"message":{"type":"Text","data":"{\"type\":\"start\",\"language\":\"zh\"}"}})");
    EXPECT_EQ(r[1]["index"], 1);
    EXPECT_EQ(r[1]["message"]["type"], "Binary");
    ASSERT_TRUE(r[1]["message"]["data"].is_binary());  // bytes, never a list of numbers
    EXPECT_EQ(std::vector<std::uint8_t>(r[1]["message"]["data"].get_binary()), (std::vector<std::uint8_t>{0, 1, 254, 255}));
    // The server's close code and reason reach the page as a Close message, followed by a final
    // record that ends the channel.
    EXPECT_EQ(r[2].dump(), R"({"index":2,"message":{"type":"Close","data":{"code":4000,"reason":"bye"}}})");
    EXPECT_EQ(r[3].dump(), R"({"index":3,"end":true})");
}

TEST(WebSocketPluginTest, RefusesOutsideTheScopeAndBadArguments) {
    EchoServer server;
    Harness h(server.port());
    // Same host, one port higher: outside the scope, refused with the scope's own message.
    const std::string other = "ws://127.0.0.1:" + std::to_string(server.port() + 1) + "/api/ai/speech/stream";
    auto refused = h.call("plugin:websocket|connect", {{"url", other}, {"onMessage", "__CHANNEL__:1"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), bridge::HttpScope::refusal(other));
    const std::string http = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    // The right host and port but an http scheme are refused, as are a numeric onMessage and
    // sending on an id that was never connected.
    EXPECT_FALSE(h.call("plugin:websocket|connect", {{"url", http}, {"onMessage", "__CHANNEL__:1"}}).ok());
    const std::string good = "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_FALSE(h.call("plugin:websocket|connect", {{"url", good}, {"onMessage", 1}}).ok());
    EXPECT_FALSE(h.call("plugin:websocket|send", {{"id", 99}, {"message", {{"type", "Text"}, {"data", "x"}}}}).ok());
}

TEST(WebSocketPluginTest, ARefusedConnectionFailsTheConnect) {
    std::uint16_t port;
    {
        // The acceptor is bound and closed at the end of this block, so the port was free a moment
        // ago and nothing listens on it now, making the connect attempt fail.
        asio::io_context io;
        asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    Harness h(port);
    auto id = h.call("plugin:websocket|connect",
                     {{"url", "ws://127.0.0.1:" + std::to_string(port) + "/"}, {"onMessage", "__CHANNEL__:3"}});
    ASSERT_FALSE(id.ok());
    // The error text must contain the plug-in's connection-failure phrase.
    EXPECT_NE(id.message().find("无法连接"), std::string::npos) << id.message();
}

}  // namespace
}  // namespace tavio::plugins::websocket
