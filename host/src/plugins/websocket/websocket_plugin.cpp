/*
 * Runs each WebSocket connection of the interface on one background thread that drives a
 * Boost.Asio io_context. A connect request flows through readTarget (URL and scope check), then
 * State::connect (resolve, TCP connect, optional TLS, WebSocket handshake). It ends by entering
 * the connection into State's id-keyed table and replying with that id. Each Session then reads
 * messages in a loop and forwards them to its channel. A send request is parsed by readMessage and
 * queued on the Session, whose reply fires when that frame's write completes. The table's mutex is
 * shared by the request threads and the network thread.
 */
#include "plugins/websocket/websocket_plugin.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

#include "bridge/origin.hpp"
#include "core/thread_guard.hpp"

namespace tavio::plugins::websocket {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;
using bridge::Reply;
using bridge::Value;
using nlohmann::json;

namespace {

// One queued outbound frame. payload is the text, bytes, ping/pong data or close reason. code is
// used only for Close. reply is invoked exactly once, when the write finishes or when the queue is
// failed.
struct Outgoing {
    enum class Kind { Text, Binary, Ping, Pong, Close } kind;
    std::string payload;
    std::uint16_t code = 1000;
    Reply reply;
};

// Type-erased handle for the table, so plain and TLS sessions can share one map.
// enable_shared_from_this sits here, which is why Session downcasts in shared().
class Connection : public std::enable_shared_from_this<Connection> {
public:
    virtual ~Connection() = default;
    virtual void send(Outgoing message) = 0;
    virtual void shutdown() = 0;
};

// One open WebSocket over either a plain or a TLS stream. Every member access after construction
// happens on the stream's strand. Each async handler captures a shared_ptr to the session, so it
// outlives its table entry until the last handler returns.
template <class Stream>
class Session final : public Connection {
public:
    Session(Stream stream, std::shared_ptr<bridge::Channel> channel)
        : ws_(std::move(stream)), channel_(std::move(channel)) {}

    ws::stream<Stream>& socket() { return ws_; }
    // Runs once when the connection is over (removes it from the service's table).
    std::function<void()> onClosed;

    // Caps a single incoming message at 16 MiB (16 << 20 bytes) and applies Beast's suggested
    // client timeouts before the first read. It is called only after the handshake succeeded.
    void startReading() {
        ws_.read_message_max(16u << 20);
        ws_.set_option(ws::stream_base::timeout::suggested(beast::role_type::client));
        read();
    }

    // Posting onto the stream's executor (the connection's strand) keeps queue_ touched by one
    // thread at a time. A write is started only when the queue was empty, so at most one write is
    // in flight, as Beast requires.
    void send(Outgoing message) override {
        asio::post(ws_.get_executor(), [self = shared(), message = std::move(message)]() mutable {
            self->queue_.push_back(std::move(message));
            if (self->queue_.size() == 1) self->writeNext();
        });
    }

    // Closing the raw socket makes the pending read fail, which runs onRead's close path and so
    // ends the channel and removes the entry.
    void shutdown() override {
        asio::post(ws_.get_executor(), [self = shared()] {
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws_).socket().close(ignored);
        });
    }

private:
    std::shared_ptr<Session> shared() { return std::static_pointer_cast<Session>(shared_from_this()); }

    void read() {
        ws_.async_read(buffer_, [self = shared()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    // A read error ends the session. A clean close handshake reports the peer's code and reason;
    // any other error reports null data. The error path never calls read() again, so no further
    // messages arrive.
    void onRead(beast::error_code ec) {
        if (ec) {
            Value close = Value::object();
            close["type"] = "Close";
            if (ec == ws::error::closed) {
                Value data = Value::object();
                data["code"] = ws_.reason().code;
                data["reason"] = std::string(ws_.reason().reason.c_str());
                close["data"] = std::move(data);
            } else {
                close["data"] = nullptr;
            }
            channel_->send(std::move(close));
            channel_->end();
            failQueue("连接已关闭");
            // std::exchange clears onClosed before calling it, so the table removal runs at most
            // once and the lambda is released.
            if (onClosed) std::exchange(onClosed, nullptr)();
            return;
        }
        const auto bytes = buffer_.cdata();
        const auto* begin = static_cast<const std::uint8_t*>(bytes.data());
        Value message = Value::object();
        if (ws_.got_text()) {
            message["type"] = "Text";
            message["data"] = std::string(reinterpret_cast<const char*>(begin), bytes.size());
        } else {
            message["type"] = "Binary";
            message["data"] = Value::binary(std::vector<std::uint8_t>(begin, begin + bytes.size()));
        }
        // Empties the buffer so the next read starts with only the next message.
        buffer_.consume(buffer_.size());
        channel_->send(std::move(message));
        read();
    }

    // The frame stays at the queue front while its write runs, so asio::buffer(next.payload) keeps
    // pointing at live storage. Deque push_back elsewhere does not move existing elements. done
    // pops it only after completion, replies, and then starts the next frame.
    void writeNext() {
        if (queue_.empty()) return;
        Outgoing& next = queue_.front();
        auto done = [self = shared()](beast::error_code ec, std::size_t = 0) {
            Outgoing sent = std::move(self->queue_.front());
            self->queue_.pop_front();
            if (ec) {
                sent.reply(fail("发送失败：" + ec.message()));
            } else {
                sent.reply(Value(nullptr));
            }
            self->writeNext();
        };
        switch (next.kind) {
            case Outgoing::Kind::Text:
            case Outgoing::Kind::Binary:
                ws_.text(next.kind == Outgoing::Kind::Text);
                ws_.async_write(asio::buffer(next.payload), done);
                break;
            case Outgoing::Kind::Ping:
                // Ping and pong payloads are cut to 125 bytes and the close reason to 123, the
                // WebSocket control-frame limits; the close frame also carries a 2-byte code.
                ws_.async_ping(ws::ping_data(next.payload.substr(0, 125).c_str()), [done](beast::error_code ec) { done(ec); });
                break;
            case Outgoing::Kind::Pong:
                ws_.async_pong(ws::ping_data(next.payload.substr(0, 125).c_str()), [done](beast::error_code ec) { done(ec); });
                break;
            case Outgoing::Kind::Close:
                ws_.async_close(ws::close_reason(static_cast<ws::close_code>(next.code), next.payload.substr(0, 123)),
                                [done](beast::error_code ec) { done(ec); });
                break;
        }
    }

    // Fails every queued frame except the front. The front's write is still outstanding and its
    // done handler will pop it and reply.
    void failQueue(const std::string& message) {
        // The message being written still has its own completion coming.
        while (queue_.size() > 1) {
            queue_.back().reply(fail(message));
            queue_.pop_back();
        }
    }

    ws::stream<Stream> ws_;
    std::shared_ptr<bridge::Channel> channel_;
    beast::flat_buffer buffer_;
    std::deque<Outgoing> queue_;
};

using PlainSession = Session<beast::tcp_stream>;
using TlsSession = Session<beast::ssl_stream<beast::tcp_stream>>;

struct Target {
    bool tls = false;
    std::string host;  // without brackets
    std::string port;
    std::string hostHeader;
    std::string path;
};

Result<Target> readTarget(const std::string& url, const bridge::HttpScope& scope) {
    if (!scope.allowsWebsocket(url)) return fail(bridge::HttpScope::refusal(url));
    const auto origin = bridge::parseOrigin(url);
    Target target;
    target.tls = origin->scheme == "wss";
    target.host = origin->host;
    // The resolver needs a bare IPv6 address, while hostHeader below keeps the brackets.
    if (target.host.size() > 2 && target.host.front() == '[') target.host = target.host.substr(1, target.host.size() - 2);
    target.port = std::to_string(origin->port);
    // The port is omitted from the Host header when it is the scheme's default.
    target.hostHeader = origin->host + (origin->port == bridge::defaultPort(origin->scheme) ? "" : ":" + target.port);
    const auto authorityStart = url.find("://") + 3;
    const auto pathStart = url.find_first_of("/?", authorityStart);
    target.path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    // A query with no path still needs a leading slash in the request target, and the fragment is
    // never sent.
    if (target.path.front() == '?') target.path = "/" + target.path;
    if (const auto hash = target.path.find('#'); hash != std::string::npos) target.path.resize(hash);
    return target;
}

}  // namespace

// Shared by the handlers and the network thread. The work guard keeps io.run() from returning
// while no connection is active. connections and nextId are guarded by mutex, because add and find
// run on the network thread and on request threads.
struct WebSocketService::State {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    asio::ssl::context tls{asio::ssl::context::tls_client};
    std::thread thread;
    std::mutex mutex;
    std::map<std::uint32_t, std::shared_ptr<Connection>> connections;
    std::uint32_t nextId = 1;

    std::uint32_t add(std::shared_ptr<Connection> connection) {
        std::lock_guard lock(mutex);
        const auto id = nextId++;
        connections.emplace(id, std::move(connection));
        return id;
    }

    // The id is truncated to 32 bits for the lookup. Any id above UINT32_MAX yields null even if
    // its truncated value is in the table.
    std::shared_ptr<Connection> find(std::uint64_t id) {
        std::lock_guard lock(mutex);
        auto it = connections.find(static_cast<std::uint32_t>(id));
        return it == connections.end() || id > UINT32_MAX ? nullptr : it->second;
    }

    // Adds a fixed User-Agent header and performs the WebSocket upgrade. Only a successful upgrade
    // enters the session into the table, so failed connections never get an id.
    template <class SessionType>
    void handshake(std::shared_ptr<SessionType> session, Target target, Reply reply) {
        auto& socket = session->socket();
        socket.set_option(ws::stream_base::decorator([](ws::request_type& request) {
            request.set(beast::http::field::user_agent, "tavio-desktop");
        }));
        socket.async_handshake(target.hostHeader, target.path,
                               [this, session, reply](beast::error_code ec) {
                                   if (ec) return reply(fail("WebSocket 握手失败：" + ec.message()));
                                   // Removes the 30-second TCP deadline set before connecting;
                                   // from here on the WebSocket stream's own timeouts apply.
                                   beast::get_lowest_layer(session->socket()).expires_never();
                                   const auto id = add(session);
                                   // Capturing this holds only because the destructor joins the
                                   // network thread before State is destroyed.
                                   session->onClosed = [this, id] {
                                       std::lock_guard lock(mutex);
                                       connections.erase(id);
                                   };
                                   session->startReading();
                                   reply(Value(id));
                               });
    }

    // The resolver's shared_ptr is captured into its own handler to keep it alive until resolution
    // ends. Every failure step replies with an error and leaves no table entry.
    void connect(Target target, std::shared_ptr<bridge::Channel> channel, Reply reply) {
        auto resolver = std::make_shared<tcp::resolver>(asio::make_strand(io));
        resolver->async_resolve(
            target.host, target.port,
            [this, resolver, target, channel, reply](beast::error_code ec, tcp::resolver::results_type found) {
                if (ec) return reply(fail("无法解析地址：" + ec.message()));
                // Each connection gets its own strand, so its handlers never run concurrently with
                // each other.
                auto strand = asio::make_strand(io);
                if (target.tls) {
                    auto session = std::make_shared<TlsSession>(beast::ssl_stream<beast::tcp_stream>(strand, tls), channel);
                    auto& tlsStream = session->socket().next_layer();
                    auto& tcpStream = beast::get_lowest_layer(session->socket());
                    // The deadline covers the TCP connect and stays in force through the TLS and
                    // WebSocket handshakes until cleared after the upgrade.
                    tcpStream.expires_after(std::chrono::seconds(30));
                    tcpStream.async_connect(found, [this, session, target, reply](beast::error_code ec,
                                                                                   const tcp::endpoint&) {
                        if (ec) return reply(fail("无法连接：" + ec.message()));
                        auto& stream = session->socket().next_layer();
                        // Sets the SNI name so servers that host several names present the right
                        // certificate. verify_peer with host_name_verification then checks the
                        // chain against the default paths and the name against target.host.
                        if (!SSL_set_tlsext_host_name(stream.native_handle(), target.host.c_str())) {
                            return reply(fail("TLS 设置失败"));
                        }
                        stream.set_verify_mode(asio::ssl::verify_peer);
                        stream.set_verify_callback(asio::ssl::host_name_verification(target.host));
                        stream.async_handshake(asio::ssl::stream_base::client,
                                               [this, session, target, reply](beast::error_code ec) {
                                                   if (ec) return reply(fail("TLS 握手失败：" + ec.message()));
                                                   handshake(session, target, reply);
                                               });
                    });
                    (void)tlsStream;
                } else {
                    auto session = std::make_shared<PlainSession>(beast::tcp_stream(strand), channel);
                    auto& tcpStream = beast::get_lowest_layer(session->socket());
                    tcpStream.expires_after(std::chrono::seconds(30));
                    tcpStream.async_connect(found, [this, session, target, reply](beast::error_code ec,
                                                                                   const tcp::endpoint&) {
                        if (ec) return reply(fail("无法连接：" + ec.message()));
                        handshake(session, target, reply);
                    });
                }
            });
    }
};

// The system's default CA paths are loaded once here, and every TLS connection uses them.
WebSocketService::WebSocketService() : state_(std::make_unique<State>()) {
    state_->tls.set_default_verify_paths();
    state_->thread = std::thread([state = state_.get()] {
        // A handler that throws is reported and the loop goes on.
        while (!core::runReporting("WebSocket", [state] { state->io.run(); })) {
        }
    });
}

// Asks each connection to close while holding the table lock, then lets the loop end and joins the
// thread. The table is cleared only after the join, so no handler can be touching a session as it
// is released.
WebSocketService::~WebSocketService() {
    {
        std::lock_guard lock(state_->mutex);
        for (auto& [id, connection] : state_->connections) connection->shutdown();
    }
    state_->work.reset();
    state_->io.stop();
    state_->thread.join();
    std::lock_guard lock(state_->mutex);
    state_->connections.clear();
}

namespace {

// Turns the script's message object into an Outgoing frame. Text requires a string. Binary, Ping
// and Pong accept bytes, or null for an empty payload. Close takes an optional unsigned code
// (default 1000) and a string reason, both ignored when malformed.
Result<Outgoing> readMessage(const json& message) {
    if (!message.is_object() || !message.contains("type") || !message["type"].is_string()) {
        return fail("参数 message 缺失或无效");
    }
    const std::string type = message["type"].get<std::string>();
    const json data = message.contains("data") ? message["data"] : json(nullptr);
    Outgoing out{Outgoing::Kind::Text, {}, 1000, nullptr};
    const auto bytesOf = [&data]() -> Result<std::string> {
        if (data.is_binary()) return std::string(data.get_binary().begin(), data.get_binary().end());
        if (data.is_null()) return std::string();
        return fail("二进制消息的数据必须是字节");
    };
    if (type == "Text") {
        if (!data.is_string()) return fail("文本消息的数据必须是文本");
        out.payload = data.get<std::string>();
    } else if (type == "Binary" || type == "Ping" || type == "Pong") {
        auto bytes = bytesOf();
        if (!bytes) return bytes.error();
        out.kind = type == "Binary" ? Outgoing::Kind::Binary : type == "Ping" ? Outgoing::Kind::Ping : Outgoing::Kind::Pong;
        out.payload = std::move(*bytes);
    } else if (type == "Close") {
        out.kind = Outgoing::Kind::Close;
        if (data.is_object()) {
            if (data.contains("code") && data["code"].is_number_unsigned()) {
                out.code = data["code"].get<std::uint16_t>();
            }
            if (data.contains("reason") && data["reason"].is_string()) out.payload = data["reason"].get<std::string>();
        }
    } else {
        return fail("不支持的消息类型：" + type);
    }
    return out;
}

}  // namespace

void registerWebsocket(bridge::Router& router, WebSocketService& service, bridge::HttpScope scope,
                       std::shared_ptr<bridge::PageCallbacks> page) {
    // The reply is not answered here. It travels through the asynchronous connect chain and is
    // called with the new id or an error on the network thread.
    router.add("plugin:websocket|connect", [&service, scope, page](const json& args, Reply reply) {
        auto url = args.find("url");
        if (url == args.end() || !url->is_string()) return reply(fail("参数 url 缺失或不是文本"));
        auto channelId = args.contains("onMessage") ? bridge::parseChannelId(args["onMessage"]) : std::nullopt;
        if (!channelId) return reply(fail("参数 onMessage 缺失或不是通道"));
        auto target = readTarget(url->get<std::string>(), scope);
        if (!target) return reply(target.error());
        auto channel = std::make_shared<bridge::Channel>(page, *channelId);
        service.state().connect(std::move(*target), std::move(channel), std::move(reply));
    });
    // The reply is stored in the frame and answered once the write completes, so the script learns
    // whether that particular frame went out.
    router.add("plugin:websocket|send", [&service](const json& args, Reply reply) {
        auto id = bridge::unsignedArg(args, "id");
        if (!id) return reply(id.error());
        auto connection = service.state().find(*id);
        if (!connection) return reply(fail("WebSocket 连接不存在：" + std::to_string(*id)));
        auto message = readMessage(args.contains("message") ? args["message"] : json(nullptr));
        if (!message) return reply(message.error());
        message->reply = std::move(reply);
        connection->send(std::move(*message));
    });
}

}  // namespace tavio::plugins::websocket
