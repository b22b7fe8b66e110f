/*
 * Runs HTTP requests on libcurl's multi interface from one network thread, while callers on other
 * threads pull each response's head and body through callbacks. start() creates a Transfer and
 * posts begin() to the thread's task queue. run() drains that queue, drives curl, hands newly
 * arrived bytes to waiting readers, and passes completed handles to finished(), which either
 * restarts the transfer on a redirect that passes the URL check or records its end or failure. The
 * curl callbacks and the caller-facing methods share each Transfer under State::mutex. Waiting
 * callbacks are taken out under the lock and called only after unlocking.
 */
#include "plugins/http/http_engine.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "core/text.hpp"
#include "core/thread_guard.hpp"

namespace tavio::plugins::http {

namespace {

// A response with one of these statuses is followed only when it also carries a non-empty Location
// header.
constexpr long kRedirectStatuses[] = {301, 302, 303, 307, 308};

// Used only when the status line has no reason phrase, as with HTTP/2, whose status lines are just
// "HTTP/2 200". Unlisted codes give an empty text.
std::string standardReason(long status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 422: return "Unprocessable Entity";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

// Strips space, tab, CR and LF from both ends, so "  a b \r\n" becomes "a b"; text made only of
// these characters becomes "".
std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

class HttpEngine::Transfer {
public:
    // Everything below is guarded by State::mutex, except `easy`, `headerList` and the
    // request fields, which only the network thread touches once the transfer started.
    HttpEngine::State* engine = nullptr;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    int redirects = 0;

    // Status, reason and headers of the response block being parsed. They are reset at each status
    // line, so only the last block survives.
    long blockStatus = 0;
    std::string blockReason;
    HeaderList blockHeaders;
    bool redirecting = false;

    // Set once whenHead has its answer: a head, a failure or a cancellation. It keeps the head
    // from being delivered twice.
    bool headReady = false;
    std::optional<HttpHead> head;
    std::function<void(Result<HttpHead>)> headWaiter;

    // Unread body bytes; read() takes them from the front and onBody appends at the back.
    std::deque<std::uint8_t> buffer;
    bool ended = false;
    // Set when onBody paused curl. read() clears it and posts the resume.
    bool paused = false;
    bool cancelled = false;
    std::optional<std::string> error;
    std::function<void(Result<BodyChunk>)> readWaiter;
};

struct HttpEngine::State {
    EngineOptions options;
    CURLM* multi = nullptr;
    std::thread thread;
    mutable std::mutex mutex;
    // Other threads only append here, through post(). run() swaps the whole queue out and runs it
    // outside the lock.
    std::deque<std::function<void()>> tasks;  // run on the network thread
    std::set<std::shared_ptr<Transfer>> live;  // transfers holding an easy handle
    std::set<Transfer*> fed;                   // got bytes while a reader waits
    bool stopping = false;

    // The wakeup interrupts curl_multi_poll, so a task runs at once instead of after the poll's
    // timeout.
    void post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        curl_multi_wakeup(multi);
    }

    void run();
    void begin(const std::shared_ptr<Transfer>& t);
    void release(const std::shared_ptr<Transfer>& t);
    void finished(const std::shared_ptr<Transfer>& t, CURLcode code);
    void failTransfer(const std::shared_ptr<Transfer>& t, const std::string& message);

    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onBody(char* data, size_t size, size_t count, void* user);

    // Hands buffered bytes (or the end, or the failure) to a waiting reader.
    // Called with the lock held; returns the call to make after unlocking.
    std::function<void()> serveReader(Transfer& t);
};

// Buffered bytes take priority over cancellation, error or end. With a 10 MiB buffer and maxChunk
// 4 MiB, reads get 4, 4 and 2 MiB, and only the next read sees the end or the error.
std::function<void()> HttpEngine::State::serveReader(Transfer& t) {
    if (!t.readWaiter) return {};
    Result<BodyChunk> answer = BodyChunk{};
    if (!t.buffer.empty()) {
        const std::size_t n = std::min(t.buffer.size(), options.maxChunk);
        BodyChunk chunk;
        chunk.bytes.assign(t.buffer.begin(), t.buffer.begin() + static_cast<std::ptrdiff_t>(n));
        t.buffer.erase(t.buffer.begin(), t.buffer.begin() + static_cast<std::ptrdiff_t>(n));
        answer = std::move(chunk);
    } else if (t.cancelled) {
        answer = fail(std::string(kCancelled));
    } else if (t.error) {
        answer = fail(*t.error);
    } else if (t.ended) {
        answer = BodyChunk{{}, true};
    } else {
        return {};  // keep waiting
    }
    // The waiter is taken out and explicitly nulled (a moved-from std::function is not guaranteed
    // empty). This way it is called once, and a new read() can register.
    auto waiter = std::move(t.readWaiter);
    t.readWaiter = nullptr;
    return [waiter = std::move(waiter), answer = std::move(answer)]() mutable { waiter(std::move(answer)); };
}

// curl calls this once per header line, including each status line and the blank line that ends a
// block. Returning anything other than `length` would abort the transfer.
size_t HttpEngine::State::onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    std::function<void()> deliver;
    {
        std::lock_guard lock(t.engine->mutex);
        // "HTTP/1.1 404 Not Found\r\n" gives rest "404 Not Found", status 404 and reason "Not
        // Found". "HTTP/2 200\r\n" gives 200 with an empty reason.
        if (line.starts_with("HTTP/")) {
            // A new response block (after 1xx answers or redirects): start over.
            t.blockHeaders.clear();
            t.blockReason.clear();
            t.blockStatus = 0;
            t.redirecting = false;
            const auto space = line.find(' ');
            if (space != std::string_view::npos) {
                const std::string rest = trim(line.substr(space + 1));
                t.blockStatus = std::strtol(rest.c_str(), nullptr, 10);
                const auto reasonAt = rest.find(' ');
                if (reasonAt != std::string::npos) t.blockReason = trim(rest.substr(reasonAt + 1));
            }
        } else if (line == "\r\n" || line == "\n") {
            // An interim 1xx block is ignored; the next status line starts the real block.
            if (t.blockStatus >= 100 && t.blockStatus < 200) return length;
            bool hasLocation = false;
            for (const auto& [name, value] : t.blockHeaders) {
                if (text::asciiLower(name) == "location" && !value.empty()) hasLocation = true;
            }
            const bool redirect = std::find(std::begin(kRedirectStatuses), std::end(kRedirectStatuses), t.blockStatus) !=
                                  std::end(kRedirectStatuses);
            // Once `redirects` reaches maxRedirects (10 by default), a further redirect response
            // is no longer followed and becomes the delivered head.
            if (redirect && hasLocation && t.redirects < t.engine->options.maxRedirects) {
                t.redirecting = true;  // followed when this block's transfer completes
                return length;
            }
            if (!t.headReady) {
                HttpHead head;
                head.status = t.blockStatus;
                head.statusText = t.blockReason.empty() ? standardReason(t.blockStatus) : t.blockReason;
                char* effective = nullptr;
                // Each hop gets a new easy handle, so this is the URL of the hop that produced
                // this final block.
                curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
                head.url = effective ? effective : t.request.url;
                head.headers = t.blockHeaders;
                t.headReady = true;
                t.head = head;
                if (t.headWaiter) {
                    // Only the first final block becomes the head. The waiter is called after the
                    // lock is released, so it may call back into the engine.
                    deliver = [waiter = std::move(t.headWaiter), head = std::move(head)]() { waiter(head); };
                    t.headWaiter = nullptr;
                }
            }
        } else {
            // The line is split at the first colon, so "Host: a:8080" gives "Host" and "a:8080".
            // Lines without a colon, or starting with one, are dropped.
            const auto colon = line.find(':');
            if (colon != std::string_view::npos && colon > 0) {
                t.blockHeaders.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
            }
        }
    }
    if (deliver) deliver();
    return length;
}

size_t HttpEngine::State::onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::function<void()> deliver;
    {
        std::lock_guard lock(t.engine->mutex);
        // The bytes are accepted but dropped, so curl finishes the redirect response normally.
        if (t.redirecting) return length;  // the body of a redirect is not the answer
        // Returning a count different from `length` makes curl end the transfer with a write
        // error.
        if (t.cancelled) return 0;          // aborts the transfer
        // The check comes before the append, so the buffer can go past highWater by at most one
        // callback's worth of bytes.
        if (t.buffer.size() >= t.engine->options.highWater) {
            t.paused = true;  // curl hands the same bytes over again after the resume
            return CURL_WRITEFUNC_PAUSE;
        }
        t.buffer.insert(t.buffer.end(), data, data + length);
        // Served after this round of network work, so a reader gets everything that
        // arrived in it at once rather than one socket read per round trip.
        if (t.readWaiter) t.engine->fed.insert(&t);
    }
    return length;
}

// Runs on the network thread, both for a new request and for each redirect hop.
void HttpEngine::State::begin(const std::shared_ptr<Transfer>& t) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        failTransfer(t, "无法创建网络请求");
        return;
    }
    t->easy = easy;
    const HttpRequest& r = t->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    // Stops curl from using signals for timeouts, which a multithreaded program needs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // This limits the first request to http and https.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed here, each one checked
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &State::onHeader);
    // The raw Transfer pointer given to curl stays valid because `live` holds a shared_ptr until
    // release().
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &State::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());

    bool callerSetsEncoding = false;
    // A bare "Expect:" stops curl from adding its default "Expect: 100-continue" header to bodies.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : r.headers) {
        if (text::asciiLower(name) == "accept-encoding") callerSetsEncoding = true;
        // In curl's header list, "Name;" sends a header with an empty value, whereas "Name:" would
        // remove the header.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    t->headerList = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    // Like the web view's own fetch, compressed answers arrive decompressed.
    if (!callerSetsEncoding) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

    if (r.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (r.method != "GET" || !r.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.empty() ? "" : reinterpret_cast<const char*>(r.body.data()));
        // CUSTOMREQUEST only replaces the method word; PUT, PATCH, DELETE or a GET with a body
        // still send the POST body.
        if (r.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    {
        std::lock_guard lock(mutex);
        // The transfer enters `live` before the handle is added, so run() can find it when curl
        // reports completion.
        live.insert(t);
    }
    curl_multi_add_handle(multi, easy);
}

// Can be called more than once: from finished, from a posted cancel, and at shutdown. Nulled
// pointers make repeat calls do nothing. The handle leaves the multi handle before it is cleaned
// up.
void HttpEngine::State::release(const std::shared_ptr<Transfer>& t) {
    if (t->easy) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
    if (t->headerList) {
        curl_slist_free_all(t->headerList);
        t->headerList = nullptr;
    }
    std::lock_guard lock(mutex);
    live.erase(t);
    // The transfer is removed from `fed` so run() does not serve a transfer that has already left
    // `live`.
    fed.erase(t.get());
}

// Only the first error is kept. A pending head waiter fails only if the head was not yet known. A
// pending reader still gets any buffered bytes before the error.
void HttpEngine::State::failTransfer(const std::shared_ptr<Transfer>& t, const std::string& message) {
    std::function<void(Result<HttpHead>)> headWaiter;
    std::function<void()> reader;
    {
        std::lock_guard lock(mutex);
        if (!t->error) t->error = message;
        if (!t->headReady) {
            t->headReady = true;
            headWaiter = std::move(t->headWaiter);
            t->headWaiter = nullptr;
        }
        reader = serveReader(*t);
    }
    if (headWaiter) headWaiter(fail(message));
    if (reader) reader();
}

void HttpEngine::State::finished(const std::shared_ptr<Transfer>& t, CURLcode code) {
    bool follow = false;
    std::string nextUrl;
    long status = 0;
    {
        std::lock_guard lock(mutex);
        follow = code == CURLE_OK && t->redirecting && !t->cancelled;
        status = t->blockStatus;
    }
    // The redirect target must be read before release() destroys the handle.
    if (follow) {
        char* target = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &target);
        nextUrl = target ? target : "";
    }
    release(t);
    if (follow) {
        // Every hop must pass urlAllowed; a missing target is refused the same way.
        if (nextUrl.empty() || !options.urlAllowed(nextUrl)) {
            failTransfer(t, options.refusal ? options.refusal(nextUrl) : "redirect refused");
            return;
        }
        HttpRequest& r = t->request;
        r.url = nextUrl;
        // 303, and 301/302 after a POST, turn into a GET without a body, as browsers do.
        if (status == 303 || ((status == 301 || status == 302) && r.method == "POST")) {
            if (r.method != "HEAD") r.method = "GET";
            r.body.clear();
        }
        {
            std::lock_guard lock(mutex);
            // The count is updated before begin() so the next hop's onHeader compares against it.
            t->redirects += 1;
            t->redirecting = false;
        }
        begin(t);
        return;
    }
    if (code != CURLE_OK) {
        // A cancelled transfer reports kCancelled rather than the write error caused by onBody
        // returning 0.
        failTransfer(t, t->cancelled ? std::string(kCancelled) : std::string(curl_easy_strerror(code)));
        return;
    }
    std::function<void()> reader;
    std::function<void(Result<HttpHead>)> headWaiter;
    {
        std::lock_guard lock(mutex);
        t->ended = true;
        if (!t->headReady) {  // an answer without any header block cannot be used
            t->headReady = true;
            t->error = "服务器没有返回有效的响应";
            headWaiter = std::move(t->headWaiter);
            t->headWaiter = nullptr;
        }
        // With an empty buffer, a waiting reader gets the end (or the missing-head error) now.
        // Otherwise the bytes go first.
        reader = serveReader(*t);
    }
    if (headWaiter) headWaiter(fail("服务器没有返回有效的响应"));
    if (reader) reader();
}

void HttpEngine::State::run() {
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(tasks);
            // The loop stops only once the queue is empty, so release tasks posted by cancel()
            // still run.
            if (stopping && batch.empty()) break;
        }
        for (auto& task : batch) task();
        int running = 0;
        // Header and body callbacks run inside this call, on this thread.
        curl_multi_perform(multi, &running);
        std::vector<std::function<void()>> deliveries;
        {
            std::lock_guard lock(mutex);
            // Readers are served once per round, so each gets everything that arrived in this
            // round.
            for (Transfer* t : fed) {
                if (auto deliver = serveReader(*t)) deliveries.push_back(std::move(deliver));
            }
            fed.clear();
        }
        for (auto& deliver : deliveries) deliver();
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            std::shared_ptr<Transfer> t;
            {
                std::lock_guard lock(mutex);
                // A transfer no longer in `live` is skipped.
                for (const auto& candidate : live) {
                    if (candidate.get() == raw) t = candidate;
                }
            }
            if (t) finished(t, message->data.result);
        }
        // Waits up to 1000 ms for socket activity, or until post() or the destructor wakes it.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Transfers still open at shutdown are cancelled and failed, so every waiter gets an answer.
    std::set<std::shared_ptr<Transfer>> left;
    {
        std::lock_guard lock(mutex);
        left = live;
    }
    for (const auto& t : left) {
        {
            std::lock_guard lock(mutex);
            t->cancelled = true;
        }
        release(t);
        failTransfer(t, std::string(kCancelled));
    }
}

HttpEngine::HttpEngine(EngineOptions options) : state_(std::make_unique<State>()) {
    // A function-local static makes curl's global setup run once per process, whatever the number
    // of engines.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    state_->options = std::move(options);
    state_->multi = curl_multi_init();
    state_->thread = std::thread([state = state_.get()] {
        // A failed task is reported and the loop goes on; it ends only when stopping.
        while (!core::runReporting("网络请求", [state] { state->run(); })) {
        }
    });
}

HttpEngine::~HttpEngine() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    // The wakeup interrupts the poll so run() sees `stopping`. The thread is joined before the
    // multi handle it uses is freed.
    curl_multi_wakeup(state_->multi);
    state_->thread.join();
    curl_multi_cleanup(state_->multi);
}

std::shared_ptr<HttpEngine::Transfer> HttpEngine::start(HttpRequest request) {
    auto t = std::make_shared<Transfer>();
    t->engine = state_.get();
    t->request = std::move(request);
    // If the transfer is cancelled before this task runs, no handle is ever created.
    state_->post([state = state_.get(), t] {
        bool cancelled = false;
        {
            std::lock_guard lock(state->mutex);
            cancelled = t->cancelled;
        }
        if (!cancelled) state->begin(t);
    });
    return t;
}

// Only one head waiter is allowed; a second call while one is waiting fails at once. Once known,
// the head is copied to each later call.
void HttpEngine::whenHead(const std::shared_ptr<Transfer>& t, std::function<void(Result<HttpHead>)> done) {
    Result<HttpHead> ready = fail("");
    {
        std::lock_guard lock(state_->mutex);
        if (!t->headReady && !t->cancelled) {
            if (t->headWaiter) {
                ready = fail("已在等待响应");
            } else {
                t->headWaiter = std::move(done);
                return;
            }
        } else if (t->cancelled) {
            ready = fail(std::string(kCancelled));
        } else if (t->head) {
            ready = *t->head;
        } else {
            ready = fail(t->error.value_or("请求失败"));
        }
    }
    done(std::move(ready));
}

void HttpEngine::read(const std::shared_ptr<Transfer>& t, std::function<void(Result<BodyChunk>)> done) {
    std::function<void()> deliver;
    bool resume = false;
    {
        std::lock_guard lock(state_->mutex);
        // Only one read may wait at a time; a second one fails without disturbing the first.
        if (t->readWaiter) {
            deliver = [done = std::move(done)] { done(fail("正在读取响应体")); };
        } else {
            t->readWaiter = std::move(done);
            deliver = state_->serveReader(*t);
        }
        // There is hysteresis: with highWater at 8 MiB, a paused transfer resumes only once the
        // buffer is under 4 MiB, not at the first byte read.
        if (t->paused && t->buffer.size() < state_->options.highWater / 2) {
            t->paused = false;
            resume = true;
        }
    }
    if (resume) {
        state_->post([state = state_.get(), t] {
            // curl_easy_pause runs on the network thread. The handle may already be gone after a
            // cancel or completion.
            if (t->easy) curl_easy_pause(t->easy, CURLPAUSE_CONT);
            (void)state;
        });
    }
    if (deliver) deliver();
}

// A second cancel returns at once. Clearing the buffer makes the pending reader get kCancelled
// instead of leftover bytes.
void HttpEngine::cancel(const std::shared_ptr<Transfer>& t) {
    std::function<void()> reader;
    std::function<void(Result<HttpHead>)> headWaiter;
    {
        std::lock_guard lock(state_->mutex);
        if (t->cancelled) return;
        t->cancelled = true;
        t->buffer.clear();
        t->buffer.shrink_to_fit();
        if (!t->headReady) {
            t->headReady = true;
            headWaiter = std::move(t->headWaiter);
            t->headWaiter = nullptr;
        }
        reader = state_->serveReader(*t);
    }
    // The handle is freed on the network thread, which is the only thread that touches it.
    state_->post([state = state_.get(), t] { state->release(t); });
    if (headWaiter) headWaiter(fail(std::string(kCancelled)));
    if (reader) reader();
}

// Counts the transfers in `live`. A cancelled transfer stays counted until its posted release
// runs.
std::size_t HttpEngine::activeTransfers() const {
    std::lock_guard lock(state_->mutex);
    return state_->live.size();
}

}  // namespace tavio::plugins::http
