#pragma once
// One client connection: reads requests one after another (keep-alive), answers each, and
// streams event answers chunk by chunk. Every read has a size limit and a time limit.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "net/server.hpp"

namespace tavio::net {

namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Bytes of request bodies being received or handled, across all connections.
class BodyBudget {
public:
    explicit BodyBudget(std::size_t limit) : limit_(limit) {}
    // False (and nothing taken) when the bytes would pass the limit.
    bool take(std::size_t bytes);
    void give(std::size_t bytes) { used_ -= bytes; }

private:
    std::atomic<std::size_t> used_{0};
    std::size_t limit_;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, Application& app, const ServerOptions& options, BodyBudget& budget);
    ~Session();
    void run();
    // Closes the connection from outside (server stop).
    void shutdown();

private:
    friend class SessionStreamWriter;
    void readHeader();
    void onHeader(beast::error_code ec);
    void onBody(beast::error_code ec);
    // Bodies taken as they arrive (uploads): piece by piece into the application's sink.
    void readStreamed();
    void onStreamed(beast::error_code ec);
    void process();
    void answer(Response response);
    template <class Message>
    void send(std::shared_ptr<Message> message);
    void onWritten(beast::error_code ec, bool close);
    void fail(int status, const char* code, const char* message);
    void close();

    // Event streams.
    void startStream(Response response);
    void queueChunk(std::string chunk);
    void queueEnd();
    void writeNextChunk();

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    Application& app_;
    const ServerOptions& options_;
    BodyBudget& budget_;
    std::size_t reserved_ = 0;  // taken from the budget for the request being read
    std::optional<beast::http::request_parser<beast::http::string_body>> parser_;
    std::optional<beast::http::request_parser<beast::http::buffer_body>> streamParser_;
    std::unique_ptr<api::BodySink> sink_;
    std::unique_ptr<char[]> piece_;
    Request request_;
    std::string remoteAddress_;
    std::chrono::steady_clock::time_point started_;
    int status_ = 0;
    bool keepAlive_ = false;
    unsigned version_ = 11;
    std::shared_ptr<void> pending_;  // the answer being written

    std::deque<std::string> chunks_;
    bool writingChunk_ = false;
    bool streamEnding_ = false;
    bool streaming_ = false;
    std::weak_ptr<class SessionStreamWriter> writer_;
};

}  // namespace tavio::net
