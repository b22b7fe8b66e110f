#include "loopback_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace tavio::testing {

bool Connection::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE.
        // Partial sends loop until every byte is out.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Connection::peerClosedWithin(int ms) {
    pollfd p{fd_, POLLIN, 0};
    const int waited = ::poll(&p, 1, ms);
    // A timeout or a poll error counts as not closed.
    if (waited <= 0) return false;
    char c;
    // Does a non-blocking one-byte read. A result of 0 (end of stream) or an error means the peer
    // has gone. A byte that did arrive is consumed, and the answer is false.
    return ::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0;
}

namespace {

int listenOnLoopback(std::uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname below reads back the port actually bound.
    address.sin_port = htons(*port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        *port = 0;
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

std::uint16_t closedPort() {
    std::uint16_t port = 0;
    ::close(listenOnLoopback(&port));
    return port;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::uint16_t port) : handler_(std::move(handler)) {
    port_ = port;
    listener_ = listenOnLoopback(&port_);
    // With no accept thread when listening failed, the destructor has nothing to join.
    if (listener_ >= 0) acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Set before the shutdown so acceptLoop returns on the failed accept instead of retrying.
    stopping_ = true;
    if (listener_ >= 0) {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // Joined before the workers so that no new worker is added while they are being joined.
        acceptor_.join();
    }
    {
        std::lock_guard lock(mutex_);
        for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);  // wakes connections waiting for a request
    }
    // Joined outside the lock because each worker takes the mutex in forget on its way out.
    for (auto& worker : workers_) worker.join();
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::acceptLoop() {
    while (!stopping_) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Any other accept failure is retried.
            if (stopping_) return;
            continue;
        }
        std::lock_guard lock(mutex_);
        openFds_.push_back(fd);
        // The fd is listed under the same lock as its worker, so the destructor sees both or
        // neither.
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::serve(int fd) {
    // Bytes are kept across iterations, so pipelined requests on one connection are parsed in
    // turn.
    std::string data;
    char buffer[65536];
    for (;;) {
        ReceivedRequest request;
        std::size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                forget(fd);
                return;
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        const std::string head = data.substr(0, headerEnd);
        data.erase(0, headerEnd + 4);
        std::size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const auto firstSpace = requestLine.find(' ');
        const auto secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        // lineEnd points at the CRLF before each header line. For example, a head of "GET /
        // HTTP/1.1", CRLF, "Host: x" gives lineEnd 14, line "Host: x", name host and value x.
        while (lineEnd != std::string::npos && lineEnd < head.size()) {
            const auto next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                // A repeated header keeps its last value.
                request.headers[name] = value;
            }
            lineEnd = next;
        }
        std::size_t length = 0;
        if (auto it = request.headers.find("content-length"); it != request.headers.end()) length = std::stoul(it->second);
        while (data.size() < length) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // If the peer closes mid-body, the body is shorter; substr then takes only what
            // arrived.
            if (n <= 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        request.body = data.substr(0, length);
        data.erase(0, length);
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so requests() sees it even while the handler
            // blocks.
            requests_.push_back(request);
        }
        Connection connection(fd);
        handler_(request, connection);
        // Only the exact value close ends the loop; otherwise the connection waits for another
        // request.
        if (request.headers["connection"] == "close") break;
    }
    forget(fd);
}

void LoopbackHttpServer::forget(int fd) {
    std::lock_guard lock(mutex_);
    // The fd is removed and closed under one lock, so the destructor never shuts down a number
    // that was already closed and reused.
    std::erase(openFds_, fd);
    ::close(fd);
}

}  // namespace tavio::testing
