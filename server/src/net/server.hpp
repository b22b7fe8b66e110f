#pragma once
// The HTTP/1.1 server: accepts loopback connections, keeps them alive, reads each request
// within its size and time limits and hands it to the application. This header is free of
// the network library so that the program and the tests build quickly against it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "api/message.hpp"

namespace tavio::net {

// The server speaks the API's request and answer types.
using api::Method;
using api::Request;
using api::Response;

class Application {
public:
    virtual ~Application() = default;
    // The largest body a request to this path may carry; larger ones are answered 413 unread.
    virtual std::size_t bodyLimit(Method method, std::string_view path) const = 0;
    virtual Response handle(const Request& request) = 0;
    // A sink for requests whose body is taken as it arrives instead of whole (the request
    // has its method, path, query and headers but no body yet); null for ordinary requests.
    virtual std::unique_ptr<api::BodySink> streamBody(const Request& /*head*/) { return nullptr; }
};

struct ServerOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 8787;  // 0 picks a free port
    int threads = 4;
    std::size_t headerLimit = 16 * 1024;
    // A connection that sends nothing (or not the whole request) for this long is closed.
    std::chrono::seconds readTimeout{30};
    std::chrono::seconds writeTimeout{60};
    // Open connections at most; past it a new connection is answered 503 and closed.
    std::size_t maxConnections = 512;
    // Bytes of request bodies held at once across all connections (declared lengths, or the
    // route's limit when undeclared); a request past it is answered 503 before its body is read.
    std::size_t bodyBytesInFlight = std::size_t{256} << 20;
    // Called once per answered request, after the answer was written (the request log).
    std::function<void(const Request&, int status, std::chrono::microseconds elapsed)> log;
};

class HttpServer {
public:
    HttpServer(ServerOptions options, Application& app);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts the worker threads; throws when the address cannot be bound.
    void start();
    // The bound port (useful with port 0).
    unsigned short port() const;
    // Stops accepting, closes connections and joins the workers. Safe to call twice.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavio::net
