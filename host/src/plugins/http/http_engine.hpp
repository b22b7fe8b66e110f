#pragma once
// The host's HTTP client: libcurl's multi interface on one network thread. Each request
// is a Transfer whose response head and body the interface pulls as they arrive. A
// body that is not read is held back (the transfer pauses past a high-water mark), and
// cancelling a transfer removes it from the network thread at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace tavio::plugins::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HeaderList headers;
    std::vector<std::uint8_t> body;
};

struct HttpHead {
    long status = 0;
    std::string statusText;
    std::string url;  // after redirects
    HeaderList headers;
};

struct BodyChunk {
    std::vector<std::uint8_t> bytes;
    bool ended = false;  // true: no bytes, the body is complete
};

inline constexpr std::string_view kCancelled = "Request cancelled";

struct EngineOptions {
    // Every URL the engine connects to (the first one and each redirect) must pass.
    std::function<bool(std::string_view)> urlAllowed;
    std::function<std::string(std::string_view)> refusal;
    std::size_t highWater = 8u << 20;   // pause the transfer above this many unread bytes
    std::size_t maxChunk = 4u << 20;    // at most this many bytes per read
    int maxRedirects = 10;
};

class HttpEngine {
public:
    class Transfer;

    explicit HttpEngine(EngineOptions options);
    ~HttpEngine();  // cancels every transfer and stops the network thread
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    // Starts the request at once. The URL must already have been checked.
    std::shared_ptr<Transfer> start(HttpRequest request);

    // Calls `done` (on any thread) when the final response head is known or the request failed.
    void whenHead(const std::shared_ptr<Transfer>& transfer, std::function<void(Result<HttpHead>)> done);

    // Calls `done` with the next bytes of the body, waiting for them if needed.
    void read(const std::shared_ptr<Transfer>& transfer, std::function<void(Result<BodyChunk>)> done);

    // Stops the transfer and frees its network resources; waiting calls fail with
    // "Request cancelled". Harmless on a finished or cancelled transfer.
    void cancel(const std::shared_ptr<Transfer>& transfer);

    // Transfers that still hold a connection handle (for tests and diagnostics).
    std::size_t activeTransfers() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavio::plugins::http
