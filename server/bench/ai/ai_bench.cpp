// The AI service under load: 50 concurrent keep-alive clients on loopback send statute
// searches (a table of real questions, in turn) and, as the baseline, fetch a static file
// served by the same process; each client times every exchange. Then conversation runs with
// the built-in engine: time from the send to the first event of the stream and to its end.
#include <curl/curl.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/service.hpp"
#include "iam/outbox.hpp"
#include "net/server.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Fifty client threads, each sending for 5 s; the conversation part runs 30 times in sequence.
constexpr int kClients = 50;
constexpr auto kDuration = std::chrono::seconds(5);
constexpr int kRuns = 30;

// Eight questions. Search clients and conversation runs take them in turn by index modulo the
// table size.
const char* const kQuestions[] = {"诉讼时效期间是多久", "解除劳动合同的经济补偿", "上诉期限", "试用期最长多久",
                                  "借款利息怎么算", "公司股东会决议无效", "民法典第188条", "工伤认定申请期限"};

// Stands in for outgoing mail by keeping only the code of the last message, so the bench can
// complete email verification. The lock guards last_ against access from other threads.
class CodeBook : public tavio::iam::Outbox {
public:
    void send(const tavio::iam::OutgoingMail& mail) override {
        std::lock_guard lock(mutex_);
        last_ = mail.code;
    }
    std::string last() {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    std::mutex mutex_;
    std::string last_;
};

// libcurl write callback: appends each chunk to the std::string passed as user data.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One libcurl handle per instance, so successive sends reuse its kept-alive connection.
struct Exchange {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    std::string answer;
    ~Exchange() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    // One request on the kept-alive connection; answers the status.
    long send(const std::string& method, const std::string& url, const std::string& body, const std::string& token) {
        // Headers are built on the first send only; the token given then is used for every later
        // send of this exchange.
        if (!headers) {
            headers = curl_slist_append(nullptr, "Content-Type: application/json");
            if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
        }
        answer.clear();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // GET clears the body and sets HTTPGET, so a handle can switch between GET and other
        // methods without keeping an old body.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, method == "GET" ? nullptr : body.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, method == "GET" ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        // A transport failure gives status 0, which callers treat as a failed request.
        if (curl_easy_perform(curl) != CURLE_OK) return 0;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
};

// Sends one request on a fresh connection. Any status outside 2xx, including 0, throws with the
// answer text. An empty answer becomes JSON null.
json call(const std::string& origin, const std::string& method, const std::string& path, const json& body,
          const std::string& token = "") {
    Exchange e;
    long status = e.send(method, origin + path, body.is_null() ? "" : body.dump(), token);
    if (status < 200 || status >= 300) throw std::runtime_error(method + " " + path + " failed: " + e.answer);
    return e.answer.empty() ? json() : json::parse(e.answer);
}

struct Figures {
    double perSecond, p50, p99;
    long errors;
};

// Reorders `values` in place with nth_element and takes the element at floor(p·n), capped at n −
// 1. With n = 30: p 0.5 gives index 15 and p 0.99 gives 29, the largest value.
double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// kClients threads, each with its own connection, for kDuration.
Figures load(const std::string& method, const std::vector<std::string>& urls, const std::vector<std::string>& bodies,
             const std::string& token) {
    // Each client appends only to its own vector, so the timings need no lock; the error count is
    // shared and atomic.
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<long> errors{0};
    auto end = Clock::now() + kDuration;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            Exchange e;
            // Client c starts at item c, so the 50 clients begin at different questions and each
            // then walks the table in turn.
            for (std::size_t i = static_cast<std::size_t>(c); Clock::now() < end; ++i) {
                auto started = Clock::now();
                long status = e.send(method, urls[i % urls.size()], bodies[i % bodies.size()], token);
                latencies[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                // Any status but 200 counts as an error, including 0 from a transport failure.
                if (status != 200) ++errors;
            }
        });
    }
    for (auto& t : clients) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    // Throughput divides by the nominal 5 s; requests still running at the deadline finish and are
    // counted too.
    double seconds = std::chrono::duration<double>(kDuration).count();
    Figures f{static_cast<double>(all.size()) / seconds, 0, 0, errors};
    f.p50 = percentile(all, 0.50);
    f.p99 = percentile(all, 0.99);
    return f;
}

// Reads a run's stream: milliseconds from `sent` to the first byte and to the end.
struct Timing {
    // A `first` of -1 means no byte of the stream arrived.
    double first = -1, end = 0;
};
struct StreamState {
    Clock::time_point sent;
    double first = -1;
};

// The first bytes of the stream mark its first event; the rest is only counted.
std::size_t onStreamBytes(char*, std::size_t size, std::size_t count, void* user) {
    auto* s = static_cast<StreamState*>(user);
    // Records only the first call, measured from `sent`. Returning the full size keeps the
    // transfer going, and later bytes are discarded.
    if (s->first < 0) s->first = std::chrono::duration<double, std::milli>(Clock::now() - s->sent).count();
    return size * count;
}

// `sent` is taken before the message is posted, so both figures include that request. The transfer
// result is not checked; `end` is recorded when the stream closes or fails.
Timing timeStream(const std::string& url, const std::string& token, Clock::time_point sent) {
    StreamState state{sent};
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onStreamBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_perform(curl);
    Timing t{state.first, std::chrono::duration<double, std::milli>(Clock::now() - sent).count()};
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return t;
}

}  // namespace

int main() {
    // Initialised once before any thread uses libcurl, and cleaned up only after the server and
    // all clients are done.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto work = fs::temp_directory_path() / ("tavio-bench-ai-" + std::to_string(::getpid()));
    fs::create_directories(work / "assets");
    std::ofstream(work / "assets" / "index.html") << std::string(4096, 'x');
    {
        CodeBook codes;
        auto started = Clock::now();
        tavio::app::Service service({.dataDir = work / "data", .assetsDir = work / "assets",
                                     .passwordCost = tavio::iam::PasswordCost::minimal(), .outbox = &codes,
                                     .ai = tavio::engine::EngineSettings{}});
        // Times only the construction of the service.
        double startMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        tavio::net::ServerOptions options;
        // Port 0 lets the system choose a free port; server.port() reports it after start.
        options.port = 0;
        tavio::net::HttpServer server(options, service);
        server.start();
        std::string origin = "http://127.0.0.1:" + std::to_string(server.port());

        // Registration takes a verification, the code captured by CodeBook, a new user and a
        // password session; the user's personal tenant is then used for search and conversations.
        auto verification = call(origin, "POST", "/api/iam/email-verifications", {{"email", "a@bench.test"}, {"purpose", "registration"}});
        auto user = call(origin, "POST", "/api/iam/users",
                         {{"email", "a@bench.test"}, {"verificationId", verification["verificationId"]}, {"code", codes.last()},
                          {"password", "bench-password"}});
        std::string token = call(origin, "POST", "/api/iam/sessions",
                                 {{"email", "a@bench.test"}, {"method", "password"}, {"password", "bench-password"}})["token"];
        std::string tenant = user["personalTenantId"];

        std::string loadAverage;
        // The first field of /proc/loadavg is the one-minute load average, printed with the core
        // count to describe the machine.
        std::getline(std::ifstream("/proc/loadavg"), loadAverage);
        std::printf("bench-ai: %d concurrent keep-alive clients on loopback, %lld s each; machine: %u cores, load %s\n",
                    kClients, static_cast<long long>(kDuration.count()), std::thread::hardware_concurrency(),
                    loadAverage.substr(0, loadAverage.find(' ')).c_str());
        std::printf("service start with the statute index built (first start of a data folder): %.0f ms\n", startMs);
        std::printf("%-28s %12s %10s %10s %8s\n", "operation", "requests/s", "p50 ms", "p99 ms", "errors");
        // Fetches the 4096-byte index.html written above, as the baseline.
        auto baseline = load("GET", {origin + "/index.html"}, {""}, "");
        std::printf("%-28s %12.0f %10.2f %10.2f %8ld\n", "static file (baseline)", baseline.perSecond, baseline.p50,
                    baseline.p99, baseline.errors);
        std::vector<std::string> bodies;
        // One body per question; all search clients post to the same URL and rotate through these
        // bodies.
        for (const char* q : kQuestions) bodies.push_back(json{{"query", q}, {"limit", 20}, {"mode", "hybrid"}}.dump());
        auto search = load("POST", {origin + "/api/knowledge/tenants/" + tenant + "/knowledge/search"}, bodies, token);
        std::printf("%-28s %12.0f %10.2f %10.2f %8ld\n", "knowledge.search", search.perSecond, search.p50, search.p99,
                    search.errors);

        // Runs one after another with the built-in engine.
        std::string ai = "/api/ai/tenants/" + tenant;
        std::string conversation = call(origin, "POST", ai + "/conversations", json::object(), token)["id"];
        std::vector<double> first, end;
        for (int i = 0; i < kRuns; ++i) {
            auto sent = Clock::now();
            std::string run = call(origin, "POST", ai + "/conversations/" + conversation + "/messages",
                                   {{"text", kQuestions[i % std::size(kQuestions)]}}, token)["id"];
            // Each run's events are streamed to their end before the next message is sent, so the
            // runs never overlap.
            auto t = timeStream(origin + ai + "/conversations/" + conversation + "/runs/" + run + "/events", token, sent);
            first.push_back(t.first);
            end.push_back(t.end);
        }
        std::printf("built-in run, %d runs: first event p50 %.1f ms, p99 %.1f ms; end p50 %.1f ms, p99 %.1f ms\n", kRuns,
                    percentile(first, 0.5), percentile(first, 0.99), percentile(end, 0.5), percentile(end, 0.99));
        server.stop();
    }
    fs::remove_all(work);
    curl_global_cleanup();
    return 0;
}
