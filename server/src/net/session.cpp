/*
 * Runs one connection on its strand. readHeader reads a request head, onHeader applies the route's
 * body limit, and the body takes one of three paths: none (process at once), read whole under a
 * share of the shared BodyBudget (onBody then process), or fed piece by piece to the application's
 * sink (readStreamed and onStreamed). answer writes a string, file or HEAD reply through send, or
 * starts a chunked event stream. onWritten logs the request and reads the next head while
 * keep-alive holds. SessionStreamWriter moves chunks from producer threads onto the strand and
 * keeps a byte count so a producer can wait for the queue to drain.
 */
#include "net/session.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <mutex>
#include <cstdio>

#include "api/api_error.hpp"

namespace tavio::net {

namespace bhttp = beast::http;

namespace {
// The piece of a streamed body read at a time.
constexpr std::size_t kStreamPiece = 64 * 1024;
}  // namespace

// Hands chunks from a producer on any thread to the session's strand. It keeps the session
// alive until the stream is closed, since an open stream has no read pending on it; once the
// stream is closed or the client has gone it lets the session go, so a producer may hold the
// writer longer than the server runs.
class SessionStreamWriter : public api::StreamWriter, public std::enable_shared_from_this<SessionStreamWriter> {
public:
    // Holding the session here keeps it alive while the stream is open, because no read is pending
    // to hold it.
    explicit SessionStreamWriter(std::shared_ptr<Session> session) : session_(std::move(session)) {}

    // A producer that drops the writer without closing it still ends the stream, since the last
    // reference runs close().
    ~SessionStreamWriter() override { close(); }

    // Returns false once the stream is closed or the client is lost. The bytes are counted before
    // the post, so queued() includes chunks that have not been sent yet.
    bool write(std::string chunk) override {
        std::lock_guard lock(mutex_);
        if (!session_) return false;
        queued_ += chunk.size();
        asio::post(session_->stream_.get_executor(), [session = session_, chunk = std::move(chunk)]() mutable {
            session->queueChunk(std::move(chunk));
        });
        return true;
    }

    // The session is moved out under the lock, so only the first close posts queueEnd. Later
    // calls, including the one from the destructor, find it null.
    void close() override {
        std::shared_ptr<Session> session;
        {
            std::lock_guard lock(mutex_);
            session = std::move(session_);
        }
        if (session) asio::post(session->stream_.get_executor(), [session] { session->queueEnd(); });
    }

    bool open() const override {
        std::lock_guard lock(mutex_);
        return session_ != nullptr;
    }

    // Reads the atomic without the lock. The value may change at once on the strand.
    std::size_t queued() const override { return queued_; }

    // When the writer is already closed, resume runs at once on the caller's thread. Otherwise the
    // check runs on the strand.
    void whenDrained(std::function<void()> resume) override {
        std::unique_lock lock(mutex_);
        if (!session_) {
            lock.unlock();
            return resume();
        }
        // Checked on the session's strand, where chunks are sent and counted off.
        asio::post(session_->stream_.get_executor(), [self = shared_from_this(), resume = std::move(resume)]() mutable {
            std::unique_lock again(self->mutex_);
            // resume runs after the lock is released, so it may call write() or whenDrained()
            // again without deadlocking. A stored resume is replaced by a later call made before
            // the drain.
            if (self->queued_ == 0 || !self->session_) {
                again.unlock();
                return resume();
            }
            self->resume_ = std::move(resume);
        });
    }

    // The client went away (on the strand): the producer learns it from write() and open().
    void lost() {
        {
            // After this, write() returns false and the count is zero. drained() then wakes a
            // waiting producer, so it does not wait forever on a dead client.
            std::lock_guard lock(mutex_);
            session_.reset();
            queued_ = 0;
        }
        drained();
    }

    // A chunk of `size` bytes has gone out (on the strand).
    void sent(std::size_t size) {
        // The clamp keeps the count from wrapping when lost() has already zeroed it. Example:
        // queued_ is 0 and size is 100, so 0 is subtracted.
        queued_ -= std::min<std::size_t>(size, queued_);
        if (queued_ == 0) drained();
    }

private:
    // The callback is swapped out under the lock and run outside it, so it can re-enter the
    // writer.
    void drained() {
        std::function<void()> resume;
        {
            std::lock_guard lock(mutex_);
            resume.swap(resume_);
        }
        if (resume) resume();
    }

    mutable std::mutex mutex_;
    std::shared_ptr<Session> session_;  // while the stream is open
    // Atomic because write() adds to it from producer threads while sent() subtracts on the
    // strand.
    std::atomic<std::size_t> queued_{0};
    std::function<void()> resume_;
};

// Compares against limit - bytes instead of forming used + bytes, so the sum cannot overflow.
// Example: limit 256 MiB, used 200 MiB, bytes 100 MiB: 200 > 156, so nothing is taken. On a failed
// exchange, used is reloaded and checked again.
bool BodyBudget::take(std::size_t bytes) {
    std::size_t used = used_.load();
    do {
        if (bytes > limit_ || used > limit_ - bytes) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

// remote_endpoint can fail when the peer has already gone; remoteAddress_ then stays empty.
Session::Session(tcp::socket&& socket, Application& app, const ServerOptions& options, BodyBudget& budget)
    : stream_(std::move(socket)), app_(app), options_(options), budget_(budget) {
    beast::error_code ec;
    auto remote = stream_.socket().remote_endpoint(ec);
    if (!ec) remoteAddress_ = remote.address().to_string();
}

// Returns a reservation still held when the connection died mid-body. process() zeroes reserved_,
// so nothing is given back twice.
Session::~Session() { budget_.give(reserved_); }

// shared_from_this requires the session to be owned by a shared_ptr. Each handler's copy of self
// keeps it alive until the chain of operations ends.
void Session::run() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHeader(); });
}

// Posted to the strand so that close() never runs at the same time as this session's handlers.
void Session::shutdown() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
}

void Session::readHeader() {
    // A fresh parser for each request on the connection, since a parser handles one message.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(options_.headerLimit));
    // The route decides the body limit once the header is read; until then the parser must
    // not judge a declared length by its own default.
    parser_->body_limit(boost::none);
    // Until onHeader knows the route's limit, the buffer may hold the head plus up to 1 MiB.
    buffer_.max_size(options_.headerLimit + (1 << 20));
    stream_.expires_after(options_.readTimeout);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
}

namespace {
// Malformed requests get an answer; a client that merely went away or timed out does not.
bool isParseError(const beast::error_code& ec) {
    // Beast's HTTP errors share one category, so a bad request is told apart from socket errors
    // and timeouts by category. End of stream and a partial message are left out because they mean
    // the client stopped sending.
    return ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
           ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
}

// Folds ASCII letters only; other bytes must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

void Session::onHeader(beast::error_code ec) {
    // The logged time is counted from the arrival of the head, not from when the connection went
    // idle.
    started_ = std::chrono::steady_clock::now();
    if (ec == bhttp::error::header_limit) return fail(431, "HEADER_TOO_LARGE", "请求头过大");
    if (ec == bhttp::error::body_limit) return fail(413, "PAYLOAD_TOO_LARGE", "请求内容过大");
    if (ec) {
        if (isParseError(ec)) return fail(400, "BAD_REQUEST", "请求格式有误");
        return close();
    }
    const auto& header = parser_->get();
    request_ = Request{};
    request_.method = api::methodFromText(header.method_string());
    std::string_view target = header.target();
    // The target is split at the first '?': "/a?b?c" gives path "/a" and query "b?c". An
    // absolute-form target or "*" fails the '/' check and gets 400.
    auto question = target.find('?');
    request_.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) request_.query = std::string(target.substr(question + 1));
    if (request_.path.empty() || request_.path.front() != '/') return fail(400, "BAD_REQUEST", "请求格式有误");
    // Names are lowercased so lookups compare exactly. Repeated fields stay as separate entries,
    // in the order they were sent.
    for (const auto& field : header) {
        std::string name(field.name_string());
        for (auto& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        request_.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    request_.remoteAddress = remoteAddress_;

    std::size_t limit = app_.bodyLimit(request_.method, request_.path);
    parser_->body_limit(limit);
    buffer_.max_size(options_.headerLimit + limit);
    // A declared length over the limit is refused before any body byte is read. A chunked body
    // that grows too large is caught later as body_limit.
    if (auto length = parser_->content_length(); length && *length > limit) {
        return fail(413, "PAYLOAD_TOO_LARGE", "请求内容过大");
    }
    // The Expect value and the version are read now because the header object belongs to parser_,
    // which the streaming branch moves away.
    const bool expectContinue = equalsNoCase(header[bhttp::field::expect], "100-continue");
    const unsigned headerVersion = header.version();
    // A finished parser means no body follows, so no sink is asked for.
    sink_ = parser_->is_done() ? nullptr : app_.streamBody(request_);
    if (sink_) {
        buffer_.max_size(options_.headerLimit + kStreamPiece);
        // The body is read into a small fixed piece and handed on, never gathered whole.
        streamParser_.emplace(std::move(*parser_));
        parser_.reset();
        streamParser_->body_limit(limit);
        // The piece is allocated once and reused by later streamed requests on this connection.
        if (!piece_) piece_ = std::make_unique<char[]>(kStreamPiece);
    } else if (parser_->is_done()) {
        return process();
    } else {
        // Many half-sent large bodies must not hold all the memory: a body gathered whole takes
        // its share of the budget before it is read and gives it back once answered.
        std::size_t wanted = parser_->content_length() ? static_cast<std::size_t>(*parser_->content_length()) : limit;
        if (!budget_.take(wanted)) return fail(503, "SERVER_BUSY", "服务器繁忙，请稍后再试");
        reserved_ = wanted;
    }

    auto readBody = [self = shared_from_this()] {
        if (self->sink_) return self->readStreamed();
        self->stream_.expires_after(self->options_.readTimeout);
        bhttp::async_read(self->stream_, self->buffer_, *self->parser_,
                          [self](beast::error_code ec, std::size_t) { self->onBody(ec); });
    };
    // The 100 Continue is sent only after the limit and budget checks pass, so a refused client is
    // never asked to send its body.
    if (expectContinue) {
        // Held by shared_ptr and captured in the handler, so the interim answer lives until it is
        // written.
        auto go = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, headerVersion);
        stream_.expires_after(options_.writeTimeout);
        bhttp::async_write(stream_, *go, [self = shared_from_this(), go, readBody](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            readBody();
        });
        return;
    }
    readBody();
}

void Session::onBody(beast::error_code ec) {
    // buffer_overflow comes from the buffer cap of head plus limit set in onHeader.
    if (ec == bhttp::error::body_limit || ec == bhttp::error::buffer_overflow) {
        return fail(413, "PAYLOAD_TOO_LARGE", "请求内容过大");
    }
    if (ec) {
        if (isParseError(ec)) return fail(400, "BAD_REQUEST", "请求格式有误");
        return close();
    }
    process();
}

// The parser writes into the piece and lowers body.size by the bytes it stored. more=true tells it
// the body goes on past this piece.
void Session::readStreamed() {
    auto& body = streamParser_->get().body();
    body.data = piece_.get();
    body.size = kStreamPiece;
    body.more = true;
    // The time limit is per piece: a large upload may take long as long as it keeps coming.
    stream_.expires_after(options_.readTimeout);
    bhttp::async_read_some(stream_, buffer_, *streamParser_,
                           [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onStreamed(ec); });
}

void Session::onStreamed(beast::error_code ec) {
    // need_buffer only means the piece is full; it is handed on like any other piece.
    if (ec == bhttp::error::need_buffer) ec = {};
    if (ec) {
        // A body that stops short (the client went away, timed out or sent too much): the
        // sink is dropped unfinished, which discards what it had taken.
        sink_.reset();
        streamParser_.reset();
        if (ec == bhttp::error::body_limit) return fail(413, "PAYLOAD_TOO_LARGE", "请求内容过大");
        if (isParseError(ec)) return fail(400, "BAD_REQUEST", "请求格式有误");
        return close();
    }
    // Example: with 16 KiB of the 64 KiB piece left unused, got is 48 KiB.
    std::size_t got = kStreamPiece - streamParser_->get().body().size;
    Response response;
    bool answered = false;
    try {
        if (got > 0) {
            if (auto refusal = sink_->write(std::string_view(piece_.get(), got))) {
                response = std::move(*refusal);
                answered = true;
                // The rest of the body is not read; the connection ends after the answer.
                keepAlive_ = false;
            }
        }
        // finish is called only once the parser has the whole body, and keep-alive comes from the
        // request itself.
        if (!answered && streamParser_->is_done()) {
            response = sink_->finish();
            answered = true;
            keepAlive_ = streamParser_->keep_alive();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavio-server: unhandled failure: %s\n", error.what());
        response = Response::json(500, api::ApiError(500, "INTERNAL_ERROR", "服务暂时不可用，请稍后再试").body().dump());
        answered = true;
        keepAlive_ = false;
    }
    if (!answered) return readStreamed();
    // The version is read before the parser is reset; answer() uses it.
    version_ = streamParser_->get().version();
    sink_.reset();
    streamParser_.reset();
    answer(std::move(response));
}

void Session::process() {
    // release moves the message out of the parser, and its body moves into request_ without a
    // copy.
    auto message = parser_->release();
    request_.body = std::move(message.body());
    keepAlive_ = message.keep_alive();
    version_ = message.version();

    Response response;
    try {
        response = app_.handle(request_);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavio-server: unhandled failure: %s\n", error.what());
        response = Response::json(500, api::ApiError(500, "INTERNAL_ERROR", "服务暂时不可用，请稍后再试").body().dump());
    }
    // The body's memory and its budget share are freed before the answer is written, not held
    // while the connection waits for its next request.
    request_.body.clear();
    request_.body.shrink_to_fit();
    budget_.give(reserved_);
    reserved_ = 0;
    answer(std::move(response));
}

namespace {
template <class Message>
void fillHeaders(Message& m, const Response& response) {
    if (!response.contentType.empty()) m.set(bhttp::field::content_type, response.contentType);
    m.set("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : response.headers) m.set(name, value);
}
}  // namespace

void Session::answer(Response response) {
    // The timer runs on the session's strand and is kept alive by its own handler. holdBack is
    // cleared so the second pass answers at once.
    if (response.holdBack.count() > 0) {
        auto timer = std::make_shared<asio::steady_timer>(stream_.get_executor(), response.holdBack);
        response.holdBack = {};
        timer->async_wait([self = shared_from_this(), timer, response = std::move(response)](beast::error_code) mutable {
            self->answer(std::move(response));
        });
        return;
    }
    status_ = response.status;
    auto status = static_cast<bhttp::status>(response.status);
    bool head = request_.method == Method::Head;

    if (response.stream) return startStream(std::move(response));

    // A file that cannot be opened becomes a plain 404, which the string and HEAD branches below
    // then write.
    if (response.filePath) {
        bhttp::file_body::value_type file;
        beast::error_code ec;
        file.open(response.filePath->c_str(), beast::file_mode::scan, ec);
        if (ec) {
            response = Response::text(404, "text/plain; charset=utf-8", "文件不存在");
            status_ = 404;
            status = bhttp::status::not_found;
        } else if (head) {
            auto m = std::make_shared<bhttp::response<bhttp::empty_body>>(status, version_);
            fillHeaders(*m, response);
            // HEAD gives the file's size as Content-Length but sends no body.
            m->content_length(file.size());
            m->keep_alive(keepAlive_);
            return send(m);
        } else {
            auto m = std::make_shared<bhttp::response<bhttp::file_body>>(
                std::piecewise_construct, std::make_tuple(std::move(file)), std::make_tuple(status, version_));
            fillHeaders(*m, response);
            m->keep_alive(keepAlive_);
            m->prepare_payload();
            return send(m);
        }
    }
    if (head) {
        auto m = std::make_shared<bhttp::response<bhttp::empty_body>>(status, version_);
        fillHeaders(*m, response);
        m->content_length(response.body.size());
        m->keep_alive(keepAlive_);
        return send(m);
    }
    auto m = std::make_shared<bhttp::response<bhttp::string_body>>(status, version_);
    fillHeaders(*m, response);
    m->body() = std::move(response.body);
    m->keep_alive(keepAlive_);
    m->prepare_payload();
    send(m);
}

template <class Message>
void Session::send(std::shared_ptr<Message> message) {
    // pending_ keeps the message alive, its type erased, until async_write completes.
    pending_ = message;
    // need_eof is true when the message does not keep the connection alive, so the connection
    // closes after this write.
    bool closeAfter = message->need_eof();
    stream_.expires_after(options_.writeTimeout);
    bhttp::async_write(stream_, *message, [self = shared_from_this(), closeAfter](beast::error_code ec, std::size_t) {
        self->onWritten(ec, closeAfter);
    });
}

// Runs after every written answer, including fail() replies and the end of an event stream.
// Without an error or a close, it starts reading the next request.
void Session::onWritten(beast::error_code ec, bool closeAfter) {
    pending_.reset();
    if (options_.log) {
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_);
        options_.log(request_, status_, elapsed);
    }
    if (ec || closeAfter) return close();
    readHeader();
}

void Session::fail(int status, const char* code, const char* message) {
    status_ = status;
    keepAlive_ = false;
    // Always written as HTTP/1.1 with Connection: close, whatever the request's version.
    auto m = std::make_shared<bhttp::response<bhttp::string_body>>(static_cast<bhttp::status>(status), 11);
    m->set(bhttp::field::content_type, "application/json; charset=utf-8");
    m->body() = api::ApiError(status, code, message).body().dump();
    m->keep_alive(false);
    m->prepare_payload();
    send(m);
}

// The producer is told first, so its write() starts returning false. Closing the stream cancels
// pending operations, and their handlers then release their references.
void Session::close() {
    if (auto writer = writer_.lock()) writer->lost();
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
}

void Session::startStream(Response response) {
    auto m = std::make_shared<bhttp::response<bhttp::empty_body>>(static_cast<bhttp::status>(response.status), version_);
    fillHeaders(*m, response);
    if (response.contentType.empty()) m->set(bhttp::field::content_type, "text/event-stream; charset=utf-8");
    m->set(bhttp::field::cache_control, "no-cache");
    m->keep_alive(keepAlive_);
    m->chunked(true);
    auto serializer = std::make_shared<bhttp::response_serializer<bhttp::empty_body>>(*m);
    // The serializer refers to the message, so both are kept together until the stream ends.
    pending_ = std::make_shared<std::pair<decltype(m), decltype(serializer)>>(m, serializer);
    stream_.expires_after(options_.writeTimeout);
    bhttp::async_write_header(
        stream_, *serializer,
        [self = shared_from_this(), produce = std::move(response.stream)](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            // The stream stays open as long as the producer keeps it so.
            self->stream_.expires_never();
            self->streaming_ = true;
            // The writer owns the session, and the session keeps only a weak_ptr to the writer, so
            // they do not keep each other alive.
            auto writer = std::make_shared<SessionStreamWriter>(self);
            self->writer_ = writer;
            produce(writer);
        });
}

void Session::queueChunk(std::string chunk) {
    // Chunks arriving after the stream ended or failed are dropped. Empty chunks are dropped too,
    // since a zero-size chunk would mark the end of a chunked body.
    if (!streaming_ || chunk.empty()) return;
    chunks_.push_back(std::move(chunk));
    if (!writingChunk_) writeNextChunk();
}

void Session::queueEnd() {
    if (!streaming_) return;
    streamEnding_ = true;
    if (!writingChunk_) writeNextChunk();
}

// One write at a time. The front chunk stays in the deque until its write completes, because the
// buffer points into it.
void Session::writeNextChunk() {
    if (chunks_.empty()) {
        if (!streamEnding_) return;
        writingChunk_ = true;
        stream_.expires_after(options_.writeTimeout);
        // After the final chunk the stream counts as answered, and the connection reads its next
        // request when keep-alive holds.
        asio::async_write(stream_, bhttp::make_chunk_last(), [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->writingChunk_ = false;
            self->streaming_ = false;
            self->streamEnding_ = false;
            self->onWritten(ec, !self->keepAlive_);
        });
        return;
    }
    writingChunk_ = true;
    stream_.expires_after(options_.writeTimeout);
    asio::async_write(stream_, bhttp::make_chunk(asio::buffer(chunks_.front())),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                          self->writingChunk_ = false;
                          if (ec) {
                              self->chunks_.clear();
                              self->streaming_ = false;
                              return self->close();
                          }
                          auto size = self->chunks_.front().size();
                          self->chunks_.pop_front();
                          // Counting the chunk off lets the writer's queued() fall, and the
                          // producer resumes from whenDrained.
                          if (auto writer = self->writer_.lock()) writer->sent(size);
                          self->writeNextChunk();
                      });
}

}  // namespace tavio::net
