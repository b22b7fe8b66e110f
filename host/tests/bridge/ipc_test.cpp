/*
 * Tests the bridge's IPC pieces: decoding request frames, encoding results, numbering Channel
 * messages, parsing channel ids and building callback scripts, ResourceTable lifetimes, and
 * SchemeServer serving both assets and routed calls. A frame is a 4-byte JSON length, then the
 * JSON text, then a blob area. Objects with a "__tavio_bytes__" key point into that blob area and
 * decode to binary values. The helpers build such frames by hand and wait synchronously for
 * callback-style replies.
 */
#include <gtest/gtest.h>

#include <future>

#include "bridge/channel.hpp"
#include "bridge/ipc_frame.hpp"
#include "bridge/resources.hpp"
#include "bridge/scheme_server.hpp"

namespace tavio::bridge {
namespace {

using nlohmann::json;

// The length goes least significant byte first. For example, "{}" becomes 02 00 00 00 followed by
// the two characters, and any blob bytes follow after that.
Bytes frameOf(const std::string& jsonText, const Bytes& blobs = {}) {
    Bytes frame(4);
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(jsonText.size() >> (8 * i));
    frame.insert(frame.end(), jsonText.begin(), jsonText.end());
    frame.insert(frame.end(), blobs.begin(), blobs.end());
    return frame;
}

TEST(IpcFrameTest, BytesAnywhereInTheArgumentsBecomeBinaryValues) {
    const Bytes body = {0, 1, 2, 255, 254};
    // Each marker holds an offset and a length into the blob area. Over {0,1,2,255,254}, [1,3]
    // gives {1,2,255} and [0,0] gives an empty binary. Markers are replaced at any depth,
    // including inside arrays.
    auto args = decodeFrame(frameOf(
        R"({"clientConfig":{"method":"POST","url":"u","headers":[["a","b"]],"data":{"__tavio_bytes__":[1,3]}},)"
        R"("parts":[{"__tavio_bytes__":[0,0]}],"name":"中文"})",
        body));
    ASSERT_TRUE(args.ok()) << args.message();
    const auto& data = (*args)["clientConfig"]["data"];
    ASSERT_TRUE(data.is_binary());
    EXPECT_EQ(Bytes(data.get_binary()), (Bytes{1, 2, 255}));
    EXPECT_TRUE((*args)["parts"][0].is_binary());
    EXPECT_TRUE((*args)["parts"][0].get_binary().empty());
    EXPECT_EQ((*args)["name"], "中文");
}

TEST(IpcFrameTest, BadFramesAreRefused) {
    // The blob area here is three bytes. The cases are, in order: a range running past it, a
    // negative offset, a marker that is not an array, and truncated JSON.
    const std::string cases[] = {
        R"({"data":{"__tavio_bytes__":[3,9]}})",   // past the end
        R"({"data":{"__tavio_bytes__":[-1,1]}})",
        R"({"data":{"__tavio_bytes__":"0,1"}})",
        R"({"data":)",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeFrame(frameOf(text, {1, 2, 3})).ok());
    }
    // Two bytes cannot hold the 4-byte length. The second frame declares 200 bytes of JSON but
    // only two follow.
    EXPECT_FALSE(decodeFrame(Bytes{1, 0}).ok());
    EXPECT_FALSE(decodeFrame(Bytes{200, 0, 0, 0, '{', '}'}).ok());  // length past the end
}

TEST(IpcFrameTest, ResultsKeepTheirShape) {
    // A bare binary result goes out raw as octet-stream. An object without binary is sent as JSON
    // in insertion order. An object containing binary is sent as a frame that decodeFrame reads
    // back.
    auto raw = encodeResult(Value::binary({7, 8, 0}));
    EXPECT_EQ(raw.contentType, "application/octet-stream");
    EXPECT_EQ(raw.body, (Bytes{7, 8, 0}));

    Value record = Value::object();
    record["z"] = 1;
    record["a"] = "中";
    auto plain = encodeResult(record);
    EXPECT_EQ(plain.contentType, "application/json");
    EXPECT_EQ(std::string(plain.body.begin(), plain.body.end()), R"({"z":1,"a":"中"})");  // key order kept

    Value nested = Value::object();
    nested["type"] = "Binary";
    nested["data"] = Value::binary({1, 2});
    auto framed = encodeResult(nested);
    EXPECT_EQ(framed.contentType, kFrameMediaType);
    auto back = decodeFrame(framed.body);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(Bytes((*back)["data"].get_binary()), (Bytes{1, 2}));
}

// Stores each callback's id together with its serialized payload, so the tests compare exact JSON
// text.
struct RecordingPage : PageCallbacks {
    std::vector<std::pair<std::uint64_t, std::string>> calls;
    void call(std::uint64_t id, const Value& payload) override { calls.emplace_back(id, payload.dump()); }
};

// Messages are indexed from 0, and the end marker takes the next index. Anything sent or ended
// after the first end produces no call, which is why three calls remain from five operations.
TEST(ChannelTest, NumbersMessagesAndEndsOnce) {
    auto page = std::make_shared<RecordingPage>();
    {
        Channel channel(page, 77);
        channel.send("a");
        channel.send(Value::object({{"event", "Finished"}}));
        channel.end();
        channel.send("late");
        channel.end();
    }
    ASSERT_EQ(page->calls.size(), 3u);
    EXPECT_EQ(page->calls[0].second, R"({"index":0,"message":"a"})");
    EXPECT_EQ(page->calls[1].second, R"({"index":1,"message":{"event":"Finished"}})");
    EXPECT_EQ(page->calls[2].second, R"({"index":2,"end":true})");
    EXPECT_EQ(page->calls[2].first, 77u);

    auto dropped = std::make_shared<RecordingPage>();
    { Channel channel(dropped, 5); }  // a channel nobody ended still ends
    ASSERT_EQ(dropped->calls.size(), 1u);
    EXPECT_EQ(dropped->calls[0].second, R"({"index":0,"end":true})");
}

TEST(ChannelTest, ChannelArgumentsAndCallbackScripts) {
    // Only a "__CHANNEL__:" string followed by digits is accepted, and the largest 32-bit value
    // parses. Missing digits, trailing letters, a JSON number and bare digits are all refused.
    EXPECT_EQ(parseChannelId("__CHANNEL__:4294967295"), 4294967295u);
    EXPECT_FALSE(parseChannelId("__CHANNEL__:").has_value());
    EXPECT_FALSE(parseChannelId("__CHANNEL__:12x").has_value());
    EXPECT_FALSE(parseChannelId(12).has_value());
    EXPECT_FALSE(parseChannelId("12").has_value());

    Value payload = Value::object();
    payload["text"] = "</script>\u2028中";
    payload["data"] = Value::binary({'h', 'i'});
    EXPECT_EQ(callbackScript(9, payload),
              "window.__TAVIO_BRIDGE__&&window.__TAVIO_BRIDGE__.__receive(9,"
              R"({"text":"</script>\u2028\u4e2d","data":{"__tavio_bytes__":0}},["aGk="]))");
}

// Counts close() calls through a counter owned by the test, so closes done by the table's
// destructor can be seen after it is gone.
struct CountingResource : Resource {
    int* closed;
    explicit CountingResource(int* c) : closed(c) {}
    void close() override { ++*closed; }
};

// An explicit close succeeds only once, and afterwards get() finds nothing. The count then reaches
// 2 only because destroying the table closes b.
TEST(ResourceTableTest, CloseFreesOnceAndTheTableClosesTheRest) {
    int closed = 0;
    {
        ResourceTable table;
        const auto a = table.add(std::make_shared<CountingResource>(&closed));
        const auto b = table.add(std::make_shared<CountingResource>(&closed));
        EXPECT_NE(a, b);
        EXPECT_TRUE(table.get<CountingResource>(a));
        EXPECT_TRUE(table.close(a));
        EXPECT_FALSE(table.close(a));
        EXPECT_FALSE(table.get<CountingResource>(a));
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(table.size(), 1u);
        (void)b;
    }
    EXPECT_EQ(closed, 2);
}

// handle() answers through a callback. The promise blocks the test until that reply arrives,
// whichever thread sends it.
platform::SchemeResponse serve(SchemeServer& server, platform::SchemeRequest request) {
    std::promise<platform::SchemeResponse> done;
    server.handle(request, [&done](platform::SchemeResponse r) { done.set_value(std::move(r)); });
    return done.get_future().get();
}

// Returns the first header whose name matches exactly, comparing case-sensitively, or an empty
// string when none matches.
std::string header(const platform::SchemeResponse& r, const std::string& name) {
    for (const auto& [n, v] : r.headers) {
        if (n == name) return v;
    }
    return "";
}

TEST(SchemeServerTest, ServesAssetsWithThePolicyAndCallsThroughTheRouter) {
    static const std::string kIndex = "<!doctype html><title>Tavio桌面端</title>";
    const AssetTable assets({{"index.html", {reinterpret_cast<const std::uint8_t*>(kIndex.data()), kIndex.size()}}});
    Router router(LocalCommands{});
    router.add("plugin:http|fetch_read_body", [](const json& args, Reply reply) {
        reply(Value::binary({args["rid"].get<std::uint8_t>(), 0}));
    });
    SchemeServer server(assets, "default-src 'self'", router);

    // A route with no matching asset is served the entry page with status 200, and the policy
    // passed to the server is attached as a header.
    auto page = serve(server, {"GET", "/cases/1", {}, {}});
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(header(page, "Content-Security-Policy"), "default-src 'self'");
    EXPECT_EQ(std::string(page.body().begin(), page.body().end()), kIndex);

    const std::string args = R"({"rid":9})";
    // The command name travels percent-encoded in the path, with ':' and '|' escaped. The
    // handler's reply {rid, 0} comes back as raw bytes.
    auto call = serve(server, {"POST", "/__ipc__/plugin%3Ahttp%7Cfetch_read_body", {{"x-tavio-ipc", "1"}}, frameOf(args)});
    EXPECT_EQ(call.status, 200);
    EXPECT_EQ(call.contentType, "application/octet-stream");
    EXPECT_EQ(call.ownedBody, (Bytes{9, 0}));

    // This command is registered nowhere and is outside the permission set, so the call fails with
    // status 400. The body is the refusal message as a JSON string.
    auto refused = serve(server, {"POST", "/__ipc__/plugin%3Adialog%7Csave", {{"x-tavio-ipc", "1"}}, frameOf("{}")});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(std::string(refused.ownedBody.begin(), refused.ownedBody.end()),
              "\"命令未获授权：plugin:dialog|save\"");

    // Without the bridge's marker header (what a cross-origin form post would send).
    auto forged = serve(server, {"POST", "/__ipc__/plugin%3Ahttp%7Cfetch_read_body", {}, frameOf(args)});
    EXPECT_EQ(forged.status, 403);
    // A GET to the IPC path is refused even when the marker header is present.
    auto getCall = serve(server, {"GET", "/__ipc__/plugin%3Ahttp%7Cfetch_read_body", {{"x-tavio-ipc", "1"}}, {}});
    EXPECT_EQ(getCall.status, 403);
}

}  // namespace
}  // namespace tavio::bridge
