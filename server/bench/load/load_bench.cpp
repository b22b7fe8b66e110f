// Load on the local service: 50 concurrent keep-alive clients on loopback (wrk), each
// operation for a few seconds, with the 99th percentile beside the budget (10 ms) and beside
// the same load on a static file served by the same process.
#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/service.hpp"
#include "net/server.hpp"
#include "iam/outbox.hpp"

extern char** environ;

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kClients = 50;
constexpr int kSeconds = 5;
constexpr double kBudgetMs = 10.0;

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

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

json call(const std::string& origin, const std::string& method, const std::string& path, const json& body,
          const std::string& token = "") {
    CURL* curl = curl_easy_init();
    std::string url = origin + path, text = body.is_null() ? "" : body.dump(), answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!body.is_null()) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || status >= 300) {
        throw std::runtime_error(method + " " + path + " failed (" + std::to_string(status) + "): " + answer);
    }
    return answer.empty() ? json() : json::parse(answer);
}

// Registers an account through its e-mailed code and signs it in; answers the token.
std::string signUp(const std::string& origin, CodeBook& codes, const std::string& email) {
    auto verification = call(origin, "POST", "/api/iam/email-verifications", {{"email", email}, {"purpose", "registration"}});
    call(origin, "POST", "/api/iam/users",
         {{"email", email}, {"verificationId", verification["verificationId"]}, {"code", codes.code(email)},
          {"password", "bench-password"}});
    return call(origin, "POST", "/api/iam/sessions", {{"email", email}, {"method", "password"}, {"password", "bench-password"}})
        ["token"];
}

struct Figures {
    double requestsPerSecond = 0, p50 = 0, p99 = 0;
    long errors = 0;
};

double millis(const std::string& number, const std::string& unit) {
    double v = std::stod(number);
    if (unit == "us") return v / 1000.0;
    if (unit == "s") return v * 1000.0;
    return v;
}

std::optional<Figures> runWrk(const std::string& url, const std::string& token) {
    std::vector<std::string> args = {"wrk", "-t1", "-c" + std::to_string(kClients), "-d" + std::to_string(kSeconds) + "s",
                                     "--latency"};
    if (!token.empty()) {
        args.push_back("-H");
        args.push_back("Authorization: Bearer " + token);
    }
    args.push_back(url);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "wrk", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    Figures f;
    std::smatch m;
    static const std::regex p50(R"(\n\s+50%\s+([\d.]+)(us|ms|s)\b)"), p99(R"(\n\s+99%\s+([\d.]+)(us|ms|s)\b)"),
        rps(R"(Requests/sec:\s+([\d.]+))"), non2xx(R"(Non-2xx or 3xx responses:\s+(\d+))"),
        socketErrors(R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))");
    if (!std::regex_search(output, m, p99)) {
        std::fprintf(stderr, "bench-load: unreadable wrk output:\n%s\n", output.c_str());
        return std::nullopt;
    }
    f.p99 = millis(m[1], m[2]);
    if (std::regex_search(output, m, p50)) f.p50 = millis(m[1], m[2]);
    if (std::regex_search(output, m, rps)) f.requestsPerSecond = std::stod(m[1]);
    if (std::regex_search(output, m, non2xx)) f.errors += std::stol(m[1]);
    if (std::regex_search(output, m, socketErrors)) {
        for (int i = 1; i <= 4; ++i) f.errors += std::stol(m[i]);
    }
    return f;
}

}  // namespace

int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto work = fs::temp_directory_path() / ("tavio-bench-load-" + std::to_string(::getpid()));
    fs::create_directories(work / "assets");
    {
        // A static file of the size of a small built script.
        std::ofstream(work / "assets" / "index.html") << std::string(4096, 'x');
    }
    int exitCode = 0;
    {
        CodeBook codes;
        // Reads are measured; the cheapest password hashing keeps the set-up of 26 accounts short.
        tavio::app::Service service({.dataDir = work / "data", .assetsDir = work / "assets",
                                     .passwordCost = tavio::iam::PasswordCost::minimal(), .outbox = &codes});
        tavio::net::ServerOptions options;
        options.port = 0;
        tavio::net::HttpServer server(options, service);
        server.start();
        std::string origin = "http://127.0.0.1:" + std::to_string(server.port());

        std::string token = signUp(origin, codes, "owner@bench.test");
        std::string team = call(origin, "POST", "/api/iam/tenants", {{"name", "基准律所"}}, token)["id"];
        for (int i = 0; i < 25; ++i) {
            std::string email = "member" + std::to_string(i) + "@bench.test";
            std::string memberToken = signUp(origin, codes, email);
            call(origin, "POST", "/api/iam/tenants/" + team + "/invitations", {{"email", email}}, token);
            call(origin, "POST", "/api/iam/users/me/memberships", {{"token", codes.code(email)}}, memberToken);
        }

        struct Load {
            const char* label;
            std::string path;
            bool authorised;
            bool budgeted;
        } loads[] = {
            {"static file (baseline)", "/index.html", false, false},
            {"iam.me", "/api/iam/users/me", true, true},
            {"iam.tenants.listMembers", "/api/iam/tenants/" + team + "/members?current=1&pageSize=20", true, true},
        };
        std::printf("bench-load: %d concurrent keep-alive clients on loopback, %d s per operation (wrk)\n", kClients,
                    kSeconds);
        // Other work on the machine shows in every row alike; the load average tells how much.
        std::string loadAverage;
        std::getline(std::ifstream("/proc/loadavg"), loadAverage);
        std::printf("machine: %u cores, load average %s\n", std::thread::hardware_concurrency(),
                    loadAverage.substr(0, loadAverage.find(' ')).c_str());
        std::printf("%-26s %12s %10s %10s %8s  %s\n", "operation", "requests/s", "p50 ms", "p99 ms", "errors",
                    "budget p99 < 10 ms");
        for (const auto& load : loads) {
            auto figures = runWrk(origin + load.path, load.authorised ? token : "");
            if (!figures) {
                std::fprintf(stderr, "bench-load: wrk is needed (scripts/bootstrap-system installs it)\n");
                exitCode = 1;
                break;
            }
            const char* verdict = !load.budgeted ? "(baseline)" : figures->p99 < kBudgetMs && figures->errors == 0 ? "met" : "MISSED";
            std::printf("%-26s %12.0f %10.2f %10.2f %8ld  %s\n", load.label, figures->requestsPerSecond, figures->p50,
                        figures->p99, figures->errors, verdict);
        }
        server.stop();
    }
    fs::remove_all(work);
    curl_global_cleanup();
    return exitCode;
}
