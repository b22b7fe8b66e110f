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

namespace tavio::plugins::http {

namespace {

constexpr long kRedirectStatuses[] = {301, 302, 303, 307, 308};

std::string standard_reason(long status) {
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

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

class HttpEngine::Transfer {
public:
    // Everything below is guarded by State::mutex, except `easy`, `header_list` and the
    // request fields, which only the network thread touches once the transfer started.
    HttpEngine::State* engine = nullptr;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    int redirects = 0;

    long block_status = 0;
    std::string block_reason;
    HeaderList block_headers;
    bool redirecting = false;

    bool head_ready = false;
    std::optional<HttpHead> head;
    std::function<void(Result<HttpHead>)> head_waiter;

    std::deque<std::uint8_t> buffer;
    bool ended = false;
    bool paused = false;
    bool cancelled = false;
    std::optional<std::string> error;
    std::function<void(Result<BodyChunk>)> read_waiter;
};

struct HttpEngine::State {
    EngineOptions options;
    CURLM* multi = nullptr;
    std::thread thread;
    mutable std::mutex mutex;
    std::deque<std::function<void()>> tasks;  // run on the network thread
    std::set<std::shared_ptr<Transfer>> live;  // transfers holding an easy handle
    std::set<Transfer*> fed;                   // got bytes while a reader waits
    bool stopping = false;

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
    void fail_transfer(const std::shared_ptr<Transfer>& t, const std::string& message);

    static size_t on_header(char* data, size_t size, size_t count, void* user);
    static size_t on_body(char* data, size_t size, size_t count, void* user);

    // Hands buffered bytes (or the end, or the failure) to a waiting reader.
    // Called with the lock held; returns the call to make after unlocking.
    std::function<void()> serve_reader(Transfer& t);
};

std::function<void()> HttpEngine::State::serve_reader(Transfer& t) {
    if (!t.read_waiter) return {};
    Result<BodyChunk> answer = BodyChunk{};
    if (!t.buffer.empty()) {
        const std::size_t n = std::min(t.buffer.size(), options.max_chunk);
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
    auto waiter = std::move(t.read_waiter);
    t.read_waiter = nullptr;
    return [waiter = std::move(waiter), answer = std::move(answer)]() mutable { waiter(std::move(answer)); };
}

size_t HttpEngine::State::on_header(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    std::function<void()> deliver;
    {
        std::lock_guard lock(t.engine->mutex);
        if (line.starts_with("HTTP/")) {
            // A new response block (after 1xx answers or redirects): start over.
            t.block_headers.clear();
            t.block_reason.clear();
            t.block_status = 0;
            t.redirecting = false;
            const auto space = line.find(' ');
            if (space != std::string_view::npos) {
                const std::string rest = trim(line.substr(space + 1));
                t.block_status = std::strtol(rest.c_str(), nullptr, 10);
                const auto reason_at = rest.find(' ');
                if (reason_at != std::string::npos) t.block_reason = trim(rest.substr(reason_at + 1));
            }
        } else if (line == "\r\n" || line == "\n") {
            if (t.block_status >= 100 && t.block_status < 200) return length;
            bool has_location = false;
            for (const auto& [name, value] : t.block_headers) {
                if (text::ascii_lower(name) == "location" && !value.empty()) has_location = true;
            }
            const bool redirect = std::find(std::begin(kRedirectStatuses), std::end(kRedirectStatuses), t.block_status) !=
                                  std::end(kRedirectStatuses);
            if (redirect && has_location && t.redirects < t.engine->options.max_redirects) {
                t.redirecting = true;  // followed when this block's transfer completes
                return length;
            }
            if (!t.head_ready) {
                HttpHead head;
                head.status = t.block_status;
                head.status_text = t.block_reason.empty() ? standard_reason(t.block_status) : t.block_reason;
                char* effective = nullptr;
                curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
                head.url = effective ? effective : t.request.url;
                head.headers = t.block_headers;
                t.head_ready = true;
                t.head = head;
                if (t.head_waiter) {
                    deliver = [waiter = std::move(t.head_waiter), head = std::move(head)]() { waiter(head); };
                    t.head_waiter = nullptr;
                }
            }
        } else {
            const auto colon = line.find(':');
            if (colon != std::string_view::npos && colon > 0) {
                t.block_headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
            }
        }
    }
    if (deliver) deliver();
    return length;
}

size_t HttpEngine::State::on_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::function<void()> deliver;
    {
        std::lock_guard lock(t.engine->mutex);
        if (t.redirecting) return length;  // the body of a redirect is not the answer
        if (t.cancelled) return 0;          // aborts the transfer
        if (t.buffer.size() >= t.engine->options.high_water) {
            t.paused = true;  // curl hands the same bytes over again after the resume
            return CURL_WRITEFUNC_PAUSE;
        }
        t.buffer.insert(t.buffer.end(), data, data + length);
        // Served after this round of network work, so a reader gets everything that
        // arrived in it at once rather than one socket read per round trip.
        if (t.read_waiter) t.engine->fed.insert(&t);
    }
    return length;
}

void HttpEngine::State::begin(const std::shared_ptr<Transfer>& t) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        fail_transfer(t, "无法创建网络请求");
        return;
    }
    t->easy = easy;
    const HttpRequest& r = t->request;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed here, each one checked
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &State::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &State::on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());

    bool caller_sets_encoding = false;
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : r.headers) {
        if (text::ascii_lower(name) == "accept-encoding") caller_sets_encoding = true;
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    t->header_list = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    // Like the web view's own fetch, compressed answers arrive decompressed.
    if (!caller_sets_encoding) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

    if (r.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (r.method != "GET" || !r.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.empty() ? "" : reinterpret_cast<const char*>(r.body.data()));
        if (r.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    {
        std::lock_guard lock(mutex);
        live.insert(t);
    }
    curl_multi_add_handle(multi, easy);
}

void HttpEngine::State::release(const std::shared_ptr<Transfer>& t) {
    if (t->easy) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
    if (t->header_list) {
        curl_slist_free_all(t->header_list);
        t->header_list = nullptr;
    }
    std::lock_guard lock(mutex);
    live.erase(t);
    fed.erase(t.get());
}

void HttpEngine::State::fail_transfer(const std::shared_ptr<Transfer>& t, const std::string& message) {
    std::function<void(Result<HttpHead>)> head_waiter;
    std::function<void()> reader;
    {
        std::lock_guard lock(mutex);
        if (!t->error) t->error = message;
        if (!t->head_ready) {
            t->head_ready = true;
            head_waiter = std::move(t->head_waiter);
            t->head_waiter = nullptr;
        }
        reader = serve_reader(*t);
    }
    if (head_waiter) head_waiter(fail(message));
    if (reader) reader();
}

void HttpEngine::State::finished(const std::shared_ptr<Transfer>& t, CURLcode code) {
    bool follow = false;
    std::string next_url;
    long status = 0;
    {
        std::lock_guard lock(mutex);
        follow = code == CURLE_OK && t->redirecting && !t->cancelled;
        status = t->block_status;
    }
    if (follow) {
        char* target = nullptr;
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &target);
        next_url = target ? target : "";
    }
    release(t);
    if (follow) {
        if (next_url.empty() || !options.url_allowed(next_url)) {
            fail_transfer(t, options.refusal ? options.refusal(next_url) : "redirect refused");
            return;
        }
        HttpRequest& r = t->request;
        r.url = next_url;
        // 303, and 301/302 after a POST, turn into a GET without a body, as browsers do.
        if (status == 303 || ((status == 301 || status == 302) && r.method == "POST")) {
            if (r.method != "HEAD") r.method = "GET";
            r.body.clear();
        }
        {
            std::lock_guard lock(mutex);
            t->redirects += 1;
            t->redirecting = false;
        }
        begin(t);
        return;
    }
    if (code != CURLE_OK) {
        fail_transfer(t, t->cancelled ? std::string(kCancelled) : std::string(curl_easy_strerror(code)));
        return;
    }
    std::function<void()> reader;
    std::function<void(Result<HttpHead>)> head_waiter;
    {
        std::lock_guard lock(mutex);
        t->ended = true;
        if (!t->head_ready) {  // an answer without any header block cannot be used
            t->head_ready = true;
            t->error = "服务器没有返回有效的响应";
            head_waiter = std::move(t->head_waiter);
            t->head_waiter = nullptr;
        }
        reader = serve_reader(*t);
    }
    if (head_waiter) head_waiter(fail("服务器没有返回有效的响应"));
    if (reader) reader();
}

void HttpEngine::State::run() {
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(tasks);
            if (stopping && batch.empty()) break;
        }
        for (auto& task : batch) task();
        int running = 0;
        curl_multi_perform(multi, &running);
        std::vector<std::function<void()>> deliveries;
        {
            std::lock_guard lock(mutex);
            for (Transfer* t : fed) {
                if (auto deliver = serve_reader(*t)) deliveries.push_back(std::move(deliver));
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
                for (const auto& candidate : live) {
                    if (candidate.get() == raw) t = candidate;
                }
            }
            if (t) finished(t, message->data.result);
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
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
        fail_transfer(t, std::string(kCancelled));
    }
}

HttpEngine::HttpEngine(EngineOptions options) : state_(std::make_unique<State>()) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    state_->options = std::move(options);
    state_->multi = curl_multi_init();
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

HttpEngine::~HttpEngine() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    curl_multi_wakeup(state_->multi);
    state_->thread.join();
    curl_multi_cleanup(state_->multi);
}

std::shared_ptr<HttpEngine::Transfer> HttpEngine::start(HttpRequest request) {
    auto t = std::make_shared<Transfer>();
    t->engine = state_.get();
    t->request = std::move(request);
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

void HttpEngine::when_head(const std::shared_ptr<Transfer>& t, std::function<void(Result<HttpHead>)> done) {
    Result<HttpHead> ready = fail("");
    {
        std::lock_guard lock(state_->mutex);
        if (!t->head_ready && !t->cancelled) {
            if (t->head_waiter) {
                ready = fail("已在等待响应");
            } else {
                t->head_waiter = std::move(done);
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
        if (t->read_waiter) {
            deliver = [done = std::move(done)] { done(fail("正在读取响应体")); };
        } else {
            t->read_waiter = std::move(done);
            deliver = state_->serve_reader(*t);
        }
        if (t->paused && t->buffer.size() < state_->options.high_water / 2) {
            t->paused = false;
            resume = true;
        }
    }
    if (resume) {
        state_->post([state = state_.get(), t] {
            if (t->easy) curl_easy_pause(t->easy, CURLPAUSE_CONT);
            (void)state;
        });
    }
    if (deliver) deliver();
}

void HttpEngine::cancel(const std::shared_ptr<Transfer>& t) {
    std::function<void()> reader;
    std::function<void(Result<HttpHead>)> head_waiter;
    {
        std::lock_guard lock(state_->mutex);
        if (t->cancelled) return;
        t->cancelled = true;
        t->buffer.clear();
        t->buffer.shrink_to_fit();
        if (!t->head_ready) {
            t->head_ready = true;
            head_waiter = std::move(t->head_waiter);
            t->head_waiter = nullptr;
        }
        reader = state_->serve_reader(*t);
    }
    state_->post([state = state_.get(), t] { state->release(t); });
    if (head_waiter) head_waiter(fail(std::string(kCancelled)));
    if (reader) reader();
}

std::size_t HttpEngine::active_transfers() const {
    std::lock_guard lock(state_->mutex);
    return state_->live.size();
}

}  // namespace tavio::plugins::http
