// The HTTP server itself: keep-alive, HEAD, event streams, size limits and read timeouts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "net/server.hpp"
#include "support/http_client.hpp"

namespace {

using namespace tavio::api;
using namespace tavio::net;

// Every body is capped at 64 bytes whatever the method or path. /events answers with a stream;
// anything else echoes the body size and the path as plain text.
class EchoApp : public Application {
public:
    std::size_t bodyLimit(Method, std::string_view) const override { return 64; }
    Response handle(const Request& request) override {
        if (request.path == "/events") {
            Response r;
            // The callback only starts the producer and returns. The detached thread holds its own
            // copy of the shared writer, so the writer lives on after the callback; three events
            // are written, and closing ends the response.
            r.stream = [](std::shared_ptr<StreamWriter> writer) {
                // A producer on its own thread, as a run would be.
                std::thread([writer] {
                    for (int i = 1; i <= 3; ++i) writer->write("data: {\"seq\":" + std::to_string(i) + "}\n\n");
                    writer->close();
                }).detach();
            };
            return r;
        }
        return Response::text(200, "text/plain", "you sent " + std::to_string(request.body.size()) + " bytes to " + request.path);
    }
};

// Port 0 asks for a free port, read back through port(). The one-second read timeout and the
// 1024-byte header limit are what the idle and oversized-header checks depend on.
class ServerTest : public ::testing::Test {
protected:
    ServerTest() {
        ServerOptions options;
        options.port = 0;
        options.threads = 2;
        options.readTimeout = std::chrono::seconds(1);
        options.headerLimit = 1024;
        server = std::make_unique<HttpServer>(options, app);
        server->start();
    }
    ~ServerTest() override { server->stop(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(server->port()); }

    // Sends raw bytes and reads until the server closes or `wait` passes.
    std::string raw(const std::string& bytes, std::chrono::milliseconds wait) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server->port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Splits the wait into seconds and microseconds: 3000 ms gives {3, 0} and 1500 ms gives
        // {1, 500000}. When no byte arrives within that time, recv fails and the loop ends, just
        // as it does when the server closes.
        timeval timeout{static_cast<long>(wait.count() / 1000), static_cast<long>((wait.count() % 1000) * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        std::string got;
        char buffer[4096];
        for (;;) {
            auto n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return got;
    }

    EchoApp app;
    std::unique_ptr<HttpServer> server;
};

TEST_F(ServerTest, KeepsTheConnectionAliveAcrossRequests) {
    // Three pipelined requests in one write. The last asks to close, so reading ends when the
    // server hangs up rather than when the wait runs out.
    auto answer = raw(
        "GET /one HTTP/1.1\r\nHost: x\r\n\r\n"
        "POST /two HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"
        "HEAD /three HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        std::chrono::milliseconds(3000));
    EXPECT_NE(answer.find("you sent 0 bytes to /one"), std::string::npos) << answer;
    EXPECT_NE(answer.find("you sent 3 bytes to /two"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("to /three"), std::string::npos) << "HEAD answered with a body";
    // HEAD still states the length its GET body would have: "you sent 0 bytes to /three" is 26
    // bytes. The other two answers are 24 bytes each, so only HEAD can produce this header.
    EXPECT_NE(answer.find("Content-Length: 26"), std::string::npos) << answer;
}

TEST_F(ServerTest, StreamsEventsInOrderThenServesTheNextRequest) {
    tavio::testing::HttpClient client(origin());
    auto events = client.send("GET", "/events");
    EXPECT_EQ(events.status, 200);
    EXPECT_EQ(events.body, "data: {\"seq\":1}\n\ndata: {\"seq\":2}\n\ndata: {\"seq\":3}\n\n");
    EXPECT_NE(events.headers["content-type"].find("text/event-stream"), std::string::npos);
    // A plain request sent after the stream ended still gets its normal answer.
    EXPECT_EQ(client.send("GET", "/after").body, "you sent 0 bytes to /after");
}

TEST_F(ServerTest, RefusesOversizedRequestsAndClosesIdleOnes) {
    tavio::testing::HttpClient client(origin());
    // 65 bytes is one past the app's 64-byte limit; exactly 64 must still be accepted.
    std::string big(65, 'x');
    auto tooBig = client.send("POST", "/upload", {"Content-Type: application/json"}, &big);
    EXPECT_EQ(tooBig.status, 413);
    EXPECT_NE(tooBig.body.find("PAYLOAD_TOO_LARGE"), std::string::npos);

    std::string fits(64, 'x');
    EXPECT_EQ(client.send("POST", "/upload", {}, &fits).status, 200);

    // 2000 filler bytes overrun the 1024-byte header limit.
    auto bigHeader = raw("GET / HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(2000, 'y') + "\r\n\r\n",
                         std::chrono::milliseconds(3000));
    EXPECT_NE(bigHeader.find(" 431 "), std::string::npos) << bigHeader.substr(0, 80);

    // Half a request and then silence: the server hangs up after its read timeout.
    auto started = std::chrono::steady_clock::now();
    auto partial = raw("GET / HTTP/1.1\r\nHost:", std::chrono::milliseconds(5000));
    EXPECT_TRUE(partial.empty());
    // Well under the 5-second client wait, so the empty answer came from the server closing after
    // its one-second timeout, not from the client giving up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4500));

    // A request line that is not HTTP is answered 400.
    auto garbage = raw("NOT HTTP AT ALL\r\n\r\n", std::chrono::milliseconds(3000));
    EXPECT_NE(garbage.find(" 400 "), std::string::npos) << garbage;
}

}  // namespace

namespace {

// A connection that sent `bytes` and waits; closed when the test ends.
class HeldConnection {
public:
    // The 100 ms pause gives the server time to accept and read before the next connection opens,
    // and the limits test relies on that to count connections and reserved bytes in order.
    HeldConnection(unsigned short port, const std::string& bytes) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (!bytes.empty()) ::send(fd_, bytes.data(), bytes.size(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // accepted and read by now
    }
    ~HeldConnection() { ::close(fd_); }
    // What the server answered within a second.
    std::string answer() {
        timeval timeout{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string got;
        char buffer[4096];
        // Reads until the server closes or a second passes with no data.
        for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
        return got;
    }

private:
    int fd_;
};

// Each half-sent POST declares 60 body bytes. The first keeps its 60 reserved while it waits for
// the rest, so the second would bring the total to 120 of the 100 allowed in flight and is
// refused.
TEST(ServerLimits, ConnectionsAndBodiesInFlightPastTheirCapsAreAnswered503) {
    EchoApp app;
    ServerOptions options;
    options.port = 0;
    options.maxConnections = 3;
    options.bodyBytesInFlight = 100;  // the echo's body limit is 64
    HttpServer server(options, app);
    server.start();
    // Only 10 of the 60 declared bytes are sent, so the request stays open and keeps its
    // reservation.
    const std::string halfSent = "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 60\r\n\r\n0123456789";

    HeldConnection first(server.port(), halfSent);  // holds 60 of the 100 bytes
    HeldConnection second(server.port(), halfSent);
    auto refused = second.answer();
    EXPECT_NE(refused.find("503"), std::string::npos) << refused;
    EXPECT_NE(refused.find("SERVER_BUSY"), std::string::npos);

    HeldConnection third(server.port(), "");
    HeldConnection fourth(server.port(), "");  // second was closed: first, third and this one are open
    // This would be a fourth open connection against a cap of 3, so even a complete request is
    // answered 503.
    HeldConnection fifth(server.port(), "GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
    auto overCap = fifth.answer();
    EXPECT_NE(overCap.find("503"), std::string::npos) << overCap;
    server.stop();
}

}  // namespace
