/*
 * Turns the page's fetch calls into host HTTP transfers through HttpEngine, in stages. fetch
 * checks the request with readClientConfig and starts it under a request id. fetch_send waits for
 * the head, swaps that id for a body id and returns the head record. fetch_read_body pulls chunks
 * until the end flag, and either cancel command closes an id. Both ids wrap one shared transfer,
 * and the fetch_send and fetch_read_body replies are given later from engine callbacks.
 */
#include "plugins/http/http_plugin.hpp"

#include <cctype>

#include "plugins/basic_plugins.hpp"

namespace tavio::plugins::http {

using bridge::Reply;
using bridge::Value;
using nlohmann::json;

namespace {

// Ties a resource id to an engine transfer, so closing the resource cancels the exchange through
// the engine; the request and body resources of one exchange hold the same shared transfer.
class TransferResource : public bridge::Resource {
public:
    TransferResource(HttpEngine& engine, std::shared_ptr<HttpEngine::Transfer> transfer)
        : engine_(engine), transfer_(std::move(transfer)) {}
    void close() override { engine_.cancel(transfer_); }
    const std::shared_ptr<HttpEngine::Transfer>& transfer() const { return transfer_; }

private:
    HttpEngine& engine_;
    std::shared_ptr<HttpEngine::Transfer> transfer_;
};

// Request and body ids are separate types, so get<RequestResource> fails on a body id and
// get<BodyResource> fails on a request id, which keeps each command to its own stage.
class RequestResource final : public TransferResource {
    using TransferResource::TransferResource;
};
class BodyResource final : public TransferResource {
    using TransferResource::TransferResource;
};

// Accepts a non-empty string made only of letters, digits and the listed symbols, for method and
// header names: "X-Id" passes, while "Bad Name" fails on its space.
bool isToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

// Rejects CR, LF and NUL, which would end the header line and start another; an empty value is
// allowed.
bool isHeaderValue(std::string_view text) {
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

// Each header becomes a two-element [name, value] array, and rid is the body resource the page
// reads from next.
Value headRecord(const HttpHead& head, std::uint32_t bodyRid) {
    Value headers = Value::array();
    for (const auto& [name, value] : head.headers) headers.push_back(Value::array({name, value}));
    Value record = Value::object();
    record["status"] = head.status;
    record["statusText"] = head.statusText;
    record["url"] = head.url;
    record["headers"] = std::move(headers);
    record["rid"] = bodyRid;
    return record;
}

// An id that does not fit in 32 bits cannot name a resource, so it gets the invalid-resource
// message rather than an argument error.
Result<std::uint32_t> ridArg(const json& args) {
    auto rid = bridge::unsignedArg(args, "rid");
    if (!rid) return rid.error();
    if (*rid > UINT32_MAX) return fail(invalidResourceMessage(*rid));
    return static_cast<std::uint32_t>(*rid);
}

}  // namespace

// The scope is copied into the lambda, so the engine's URL check stays valid after the caller's
// scope is gone.
EngineOptions engineOptionsFor(const bridge::HttpScope& scope) {
    EngineOptions options;
    options.urlAllowed = [scope](std::string_view url) { return scope.allows(url); };
    options.refusal = [](std::string_view url) { return bridge::HttpScope::refusal(url); };
    return options;
}

Result<HttpRequest> readClientConfig(const json& args, const bridge::HttpScope& scope) {
    auto configIt = args.find("clientConfig");
    if (configIt == args.end() || !configIt->is_object()) return fail("参数 clientConfig 缺失或不是对象");
    const json& config = *configIt;
    HttpRequest request;
    // A missing or null method keeps HttpRequest's default; a given one must be a token and is
    // upper-cased, so "post" becomes "POST".
    if (auto m = config.find("method"); m != config.end() && !m->is_null()) {
        if (!m->is_string() || !isToken(m->get<std::string>())) return fail("请求方法无效");
        request.method = m->get<std::string>();
        for (char& c : request.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    auto url = config.find("url");
    if (url == config.end() || !url->is_string()) return fail("参数 url 缺失或不是文本");
    request.url = url->get<std::string>();
    // Out-of-scope URLs are refused here, before any transfer or resource exists.
    if (!scope.allows(request.url)) return fail(bridge::HttpScope::refusal(request.url));
    if (auto h = config.find("headers"); h != config.end() && !h->is_null()) {
        if (!h->is_array()) return fail("请求头必须是 [名称, 值] 的列表");
        for (const auto& pair : *h) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                return fail("请求头必须是 [名称, 值] 的列表");
            }
            const auto& name = pair[0].get_ref<const std::string&>();
            const auto& value = pair[1].get_ref<const std::string&>();
            if (!isToken(name) || !isHeaderValue(value)) return fail("请求头无效：" + name);
            request.headers.emplace_back(name, value);
        }
    }
    // The body must arrive as JSON binary data; strings or arrays are refused, not converted.
    if (auto d = config.find("data"); d != config.end() && !d->is_null()) {
        if (!d->is_binary()) return fail("请求体必须是字节数据或 null");
        const auto& bytes = d->get_binary();
        request.body.assign(bytes.begin(), bytes.end());
    }
    return request;
}

void registerHttp(bridge::Router& router, HttpEngine& engine, bridge::ResourceTable& resources,
                  bridge::HttpScope scope) {
    router.add("plugin:http|fetch", [&engine, &resources, scope](const json& args, Reply reply) {
        auto request = readClientConfig(args, scope);
        if (!request) return reply(request.error());
        auto transfer = engine.start(std::move(*request));
        reply(Value(resources.add(std::make_shared<RequestResource>(engine, std::move(transfer)))));
    });
    router.add("plugin:http|fetch_send", [&engine, &resources](const json& args, Reply reply) {
        auto rid = ridArg(args);
        if (!rid) return reply(rid.error());
        auto request = resources.get<RequestResource>(*rid);
        if (!request) return reply(fail(invalidResourceMessage(*rid)));
        // The callback holds the request pointer, so the transfer stays reachable after the
        // request id is taken from the table.
        engine.whenHead(request->transfer(), [&engine, &resources, request, rid = *rid, reply](Result<HttpHead> head) {
            // The request id has done its job once the head (or the failure) is known.
            resources.take(rid);
            if (!head) {
                engine.cancel(request->transfer());
                return reply(head.error());
            }
            // The body resource shares the same transfer under a new id.
            const auto body = resources.add(std::make_shared<BodyResource>(engine, request->transfer()));
            reply(headRecord(*head, body));
        });
    });
    router.add("plugin:http|fetch_read_body", [&engine, &resources](const json& args, Reply reply) {
        auto rid = ridArg(args);
        if (!rid) return reply(rid.error());
        auto body = resources.get<BodyResource>(*rid);
        if (!body) return reply(fail(invalidResourceMessage(*rid)));
        // A read failure removes the body id and cancels the transfer, so that id cannot be read
        // again.
        engine.read(body->transfer(), [&engine, &resources, body, rid = *rid, reply](Result<BodyChunk> chunk) {
            if (!chunk) {
                resources.take(rid);
                engine.cancel(body->transfer());
                return reply(chunk.error());
            }
            // The chunk followed by one flag byte: 1 when the body has ended.
            std::vector<std::uint8_t> bytes = std::move(chunk->bytes);
            // A final chunk "abc" goes out as four bytes ending in 1; an ending chunk with no
            // bytes is the single byte 1.
            bytes.push_back(chunk->ended ? 1 : 0);
            if (chunk->ended) resources.take(rid);
            reply(Value::binary(std::move(bytes)));
        });
    });
    const auto cancel = [&resources](const json& args, Reply reply) {
        auto rid = ridArg(args);
        if (!rid) return reply(rid.error());
        // Cancelling what is already finished or gone is not an error: the page cancels
        // on abort without knowing how far the exchange got.
        resources.close(*rid);
        reply(Value(nullptr));
    };
    // Both commands share one handler that closes whatever kind of resource the id names.
    router.add("plugin:http|fetch_cancel", cancel);
    router.add("plugin:http|fetch_cancel_body", cancel);
}

}  // namespace tavio::plugins::http
