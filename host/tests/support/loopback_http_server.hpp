#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for plug-in tests: one thread per connection, the
// test writes each answer by hand (so it can stream slowly, stop mid-body, or never end).

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavio::testing {

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class Connection {
public:
    explicit Connection(int fd) : fd_(fd) {}
    // False once the peer has gone away.
    bool write(std::string_view bytes);
    // True when the peer closed its side (reads 0) within `ms` milliseconds.
    bool peerClosedWithin(int ms);

private:
    int fd_;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<void(const ReceivedRequest&, Connection&)>;

    // Listens on `port` (0: any free port). port() is 0 when the port could not be had.
    explicit LoopbackHttpServer(Handler handler, std::uint16_t port = 0);
    ~LoopbackHttpServer();

    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<ReceivedRequest> requests() const;

private:
    void acceptLoop();
    void serve(int fd);
    void forget(int fd);

    Handler handler_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<ReceivedRequest> requests_;
    std::vector<int> openFds_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
std::uint16_t closedPort();

}  // namespace tavio::testing
