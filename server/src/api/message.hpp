#pragma once
// The service's own view of an HTTP exchange, free of the network library: the router and
// every service work on these, and only the session translates them to and from the wire.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavio::api {

enum class Method { Get, Head, Post, Put, Patch, Delete, Options, Other };

Method methodFromText(std::string_view text);
std::string_view methodText(Method method);

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
    Method method = Method::Get;
    std::string path;   // the target before "?", still percent-encoded
    std::string query;  // the text after "?", without it
    Fields headers;     // names in lower case
    std::string body;
    std::string remoteAddress;

    // The value of a header (name in lower case), or empty.
    std::string_view header(std::string_view lowerName) const;
};

// Writes the chunks of a streamed answer (server-sent events). Methods may be called from
// any thread; write() answers false once the client has gone, and the producer should stop.
// A producer with much to send keeps queued() small: it writes while the queue is short and
// resumes from whenDrained(), so a slow client holds back the producer, not memory.
class StreamWriter {
public:
    virtual ~StreamWriter() = default;
    virtual bool write(std::string chunk) = 0;
    virtual void close() = 0;
    virtual bool open() const = 0;
    // Bytes written but not yet sent to the client.
    virtual std::size_t queued() const = 0;
    // Calls `resume` once, from the network thread, when everything queued has been sent
    // (at once when nothing is queued) or the client has gone.
    virtual void whenDrained(std::function<void()> resume) = 0;
};

struct Response {
    int status = 200;
    std::string contentType;
    std::string body;
    Fields headers;
    // Serve this file as the body (static assets): sent from disk, not from memory.
    std::optional<std::string> filePath;
    // A streamed answer: the session sends the header, then hands a writer to this function.
    std::function<void(std::shared_ptr<StreamWriter>)> stream;
    // Sent only after this long, with no worker held meanwhile: a client refused for asking
    // too often waits before it can ask again, so it cannot crowd out everyone else.
    std::chrono::milliseconds holdBack{0};

    static Response json(int status, std::string body);
    static Response noContent();
    static Response text(int status, std::string contentType, std::string body);
};

// Takes a request body piece by piece as it arrives (uploads), so that it never sits whole
// in memory. Calls come from one thread at a time. A sink destroyed before finish() was
// called has seen a body that never completed and must leave nothing behind.
class BodySink {
public:
    virtual ~BodySink() = default;
    // The next piece of the body; an answer here refuses the rest (the connection closes).
    virtual std::optional<Response> write(std::string_view piece) = 0;
    // The whole body has arrived.
    virtual Response finish() = 0;
};

}  // namespace tavio::api
