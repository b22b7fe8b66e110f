// Accepts connections and runs the worker threads; every connection becomes a Session on
// its own strand. The set of live sessions is kept so that stop() can close them.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <cstdio>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "api/api_error.hpp"
#include "net/server.hpp"
#include "net/session.hpp"

namespace tavio::net {

namespace {
// A connection past the cap: told so plainly, then closed. The answer is small enough for
// the socket's send buffer, so the write does not wait.
void refuse(tcp::socket& socket) {
    static const std::string answer = [] {
        std::string body = api::ApiError(503, "SERVER_BUSY", "服务器繁忙，请稍后再试").body().dump();
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
               "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }();
    beast::error_code ec;
    socket.non_blocking(true, ec);
    socket.write_some(asio::buffer(answer), ec);
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
}
}  // namespace

struct HttpServer::State {
    State(ServerOptions o, Application& a) : options(std::move(o)), app(a), budget(options.bodyBytesInFlight) {}

    ServerOptions options;
    Application& app;
    BodyBudget budget;
    asio::io_context ioc;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    tcp::acceptor acceptor{asio::make_strand(ioc)};
    // Paces the accept loop when accepting fails (on the acceptor's strand).
    asio::steady_timer retry{acceptor.get_executor()};
    std::chrono::milliseconds backoff{0};
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::list<std::weak_ptr<Session>> sessions;
    unsigned short port = 0;
    bool running = false;

    void accept() {
        acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                // The acceptor closes on stop(). Any other failure — most often no descriptor
                // left — is retried after a pause that grows to a second, instead of spinning.
                if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
                backoff = std::min(std::chrono::milliseconds(1000), std::max(std::chrono::milliseconds(10), backoff * 2));
                retry.expires_after(backoff);
                retry.async_wait([this](beast::error_code waited) {
                    if (!waited && acceptor.is_open()) accept();
                });
                return;
            }
            backoff = std::chrono::milliseconds(0);
            socket.set_option(tcp::no_delay(true), ec);
            bool full = false;
            {
                std::lock_guard guard(mutex);
                sessions.remove_if([](const std::weak_ptr<Session>& s) { return s.expired(); });
                full = sessions.size() >= options.maxConnections;
            }
            if (full) {
                refuse(socket);
                return accept();
            }
            auto session = std::make_shared<Session>(std::move(socket), app, options, budget);
            {
                std::lock_guard guard(mutex);
                sessions.push_back(session);
            }
            session->run();
            accept();
        });
    }
};

HttpServer::HttpServer(ServerOptions options, Application& app)
    : state_(std::make_unique<State>(std::move(options), app)) {}

HttpServer::~HttpServer() { stop(); }

void HttpServer::start() {
    auto& s = *state_;
    auto address = asio::ip::make_address(s.options.address);
    tcp::endpoint endpoint(address, s.options.port);
    s.acceptor.open(endpoint.protocol());
    s.acceptor.set_option(asio::socket_base::reuse_address(true));
    s.acceptor.bind(endpoint);
    s.acceptor.listen(asio::socket_base::max_listen_connections);
    s.port = s.acceptor.local_endpoint().port();
    s.work.emplace(s.ioc.get_executor());
    s.accept();
    s.running = true;
    int count = s.options.threads > 0 ? s.options.threads : 1;
    for (int i = 0; i < count; ++i) {
        s.threads.emplace_back([&s] {
            // A failure that escapes a handler is reported and the worker goes on serving.
            for (;;) {
                try {
                    s.ioc.run();
                    return;
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "tavio-server: worker thread: %s\n", error.what());
                } catch (...) {
                    std::fprintf(stderr, "tavio-server: worker thread: unknown failure\n");
                }
            }
        });
    }
}

unsigned short HttpServer::port() const { return state_->port; }

void HttpServer::stop() {
    auto& s = *state_;
    if (!s.running) return;
    s.running = false;
    asio::post(s.acceptor.get_executor(), [&s] {
        beast::error_code ec;
        s.acceptor.close(ec);
    });
    {
        std::lock_guard guard(s.mutex);
        for (auto& weak : s.sessions) {
            if (auto session = weak.lock()) session->shutdown();
        }
        s.sessions.clear();
    }
    s.work.reset();
    // Connections were asked to close; what is still queued after a short grace is dropped.
    for (int i = 0; i < 50 && !s.ioc.stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s.ioc.stop();
    for (auto& t : s.threads) t.join();
    s.threads.clear();
}

}  // namespace tavio::net
