// Sign-in under attack: how many iam.me reads a signed-in user gets per second, alone and
// while 16 clients guess passwords as fast as they can, against the same server in one run
// with the real password cost. The aim: the user keeps at least half the throughput.
#include <curl/curl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/service.hpp"
#include "iam/outbox.hpp"
#include "net/server.hpp"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// kReaders clients read iam.me in each measurement. kGuessers clients send sign-in attempts during
// the second measurement. Each measurement lasts kDuration.
constexpr int kReaders = 4;
constexpr int kGuessers = 16;
constexpr auto kDuration = std::chrono::seconds(5);

// Same as the CodeBook of service_client: the newest code per address, under a mutex.
class CodeBook : public tavio::iam::Outbox {
public:
    void send(const tavio::iam::OutgoingMail& mail) override {
        std::lock_guard guard(mutex_);
        codes_[mail.email] = mail.code;
    }
    std::string code(const std::string& email) {
        std::lock_guard guard(mutex_);
        return codes_[email];
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> codes_;
};

// Appends each chunk to the std::string given as WRITEDATA. Returning the full count keeps the
// transfer going.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One keep-alive client.
class Client {
public:
    explicit Client(std::string origin) : origin_(std::move(origin)), curl_(curl_easy_init()) {}
    ~Client() { curl_easy_cleanup(curl_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The status; the body in `answer`.
    long send(const std::string& method, const std::string& path, const std::string& body, const std::string& token,
              std::string& answer) {
        // collect appends, so the previous answer is cleared first. The handle is not reset
        // between calls, so options set earlier stay unless overwritten here.
        answer.clear();
        std::string url = origin_ + path;
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
        // An empty body selects GET, and a non-empty one is posted with its exact size.
        // CUSTOMREQUEST still names the method sent.
        if (body.empty()) {
            curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
        long status = 0;
        // status stays 0 when the transfer fails. Readers then count nothing, and the guessers'
        // tally records the failure under 0.
        if (curl_easy_perform(curl_) == CURLE_OK) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        return status;
    }

    // Any status outside 200–299 throws, including 0 for a transport failure.
    json call(const std::string& method, const std::string& path, const json& body, const std::string& token = "") {
        std::string answer;
        long status = send(method, path, body.is_null() ? "" : body.dump(), token, answer);
        if (status < 200 || status >= 300) {
            throw std::runtime_error(method + " " + path + " failed (" + std::to_string(status) + "): " + answer);
        }
        return answer.empty() ? json() : json::parse(answer);
    }

private:
    std::string origin_;
    CURL* curl_;
};

// iam.me reads per second by kReaders clients over kDuration.
double readRate(const std::string& origin, const std::string& token) {
    std::atomic<long> reads{0};
    auto until = Clock::now() + kDuration;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        // The threads capture until, origin, token and reads by reference. The joins below keep
        // those alive until every thread has finished.
        readers.emplace_back([&] {
            Client client(origin);
            std::string answer;
            while (Clock::now() < until) {
                if (client.send("GET", "/api/iam/users/me", "", token, answer) == 200) ++reads;
            }
        });
    }
    for (auto& t : readers) t.join();
    return static_cast<double>(reads) / std::chrono::duration<double>(kDuration).count();
}

}  // namespace

int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto work = fs::temp_directory_path() / ("tavio-bench-signin-" + std::to_string(::getpid()));
    {
        // The braces end the lifetimes of the service and server before remove_all runs.
        CodeBook codes;
        // The real password cost: hashing is what guessing costs the server.
        tavio::app::Service service(
            {.dataDir = work / "data", .assetsDir = {}, .outbox = &codes, .hostNames = {}});
        tavio::net::ServerOptions options;
        options.port = 0;
        tavio::net::HttpServer server(options, service);
        server.start();
        std::string origin = "http://127.0.0.1:" + std::to_string(server.port());

        // The same verification, registration and sign-in sequence as signUp in service_client,
        // with this benchmark's password.
        Client setup(origin);
        std::string email = "owner@bench.test";
        auto verification = setup.call("POST", "/api/iam/email-verifications", {{"email", email}, {"purpose", "registration"}});
        setup.call("POST", "/api/iam/users",
                   {{"email", email}, {"verificationId", verification["verificationId"]}, {"code", codes.code(email)},
                    {"password", "bench password 2025"}});
        std::string token =
            setup.call("POST", "/api/iam/sessions", {{"email", email}, {"method", "password"}, {"password", "bench password 2025"}})
                ["token"];

        // Measured before any guesser starts, as the baseline.
        double alone = readRate(origin, token);

        std::atomic<bool> guessing{true};
        std::map<long, long> answers;
        std::mutex answersMutex;
        std::vector<std::thread> guessers;
        for (int g = 0; g < kGuessers; ++g) {
            // g is captured by value so each thread keeps its own index. Everything else is shared
            // by reference.
            guessers.emplace_back([&, g] {
                Client client(origin);
                // Each thread tallies statuses in its own map and merges them into answers once,
                // under the mutex, after its loop ends.
                std::map<long, long> mine;
                std::string answer;
                for (long n = 0; guessing; ++n) {
                    // Half guess the user's password, half try addresses that have no account.
                    std::string target = g % 2 == 0 ? email : "guess" + std::to_string(g) + "-" + std::to_string(n) + "@bench.test";
                    json body = {{"email", target}, {"method", "password"}, {"password", "guess-" + std::to_string(n)}};
                    ++mine[client.send("POST", "/api/iam/sessions", body.dump(), "", answer)];
                }
                std::lock_guard guard(answersMutex);
                for (auto [status, count] : mine) answers[status] += count;
            });
        }
        // The guessers were started just above, so this measurement runs while they send attempts.
        double underAttack = readRate(origin, token);
        // Each guesser checks the flag before its next attempt, so it stops after its current
        // request. The joins finish before answers is read below.
        guessing = false;
        for (auto& t : guessers) t.join();
        // Stopped only after every guesser has joined, so no thread is still sending.
        server.stop();

        std::string loadAverage;
        std::getline(std::ifstream("/proc/loadavg"), loadAverage);
        std::printf("bench-signin: %d clients reading iam.me for %lld s; machine: %u cores, load average %s\n", kReaders,
                    static_cast<long long>(kDuration.count()), std::thread::hardware_concurrency(),
                    loadAverage.substr(0, loadAverage.find(' ')).c_str());
        std::printf("%-40s %12s\n", "", "requests/s");
        std::printf("%-40s %12.0f  (baseline)\n", "iam.me alone", alone);
        // Alone 12,000/s and under attack 7,000/s give a share of 0.58, printed as 58% and met. A
        // baseline of 0 gives a share of 0, which prints MISSED.
        double share = alone > 0 ? underAttack / alone : 0;
        std::printf("%-40s %12.0f  %.0f%% of the baseline, aim at least 50%%: %s\n", "iam.me with 16 password guessers",
                    underAttack, share * 100, share >= 0.5 ? "met" : "MISSED");
        std::printf("guessers' answers:");
        // Printed as count×status, sorted by status. Failed transfers appear under status 0.
        for (auto [status, count] : answers) std::printf(" %ld×%ld", count, status);
        std::printf("\n");
    }
    fs::remove_all(work);
    curl_global_cleanup();
    // The exit code is always 0. Whether the aim was met shows only in the printed verdict.
    return 0;
}
