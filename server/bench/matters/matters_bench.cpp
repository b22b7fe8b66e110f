// The case list under load: 2,000 matters in one tenant, 50 concurrent keep-alive clients on
// loopback (wrk), each read for a few seconds; the 99th percentile is printed beside the
// same load on a static file served by the same process (aim: under 3 times the file's).
#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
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

constexpr int kMatters = 2000;
constexpr int kClients = 50;
constexpr int kSeconds = 5;
constexpr double kAimRatio = 3.0;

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

// One keep-alive connection for the set-up calls.
class Client {
public:
    explicit Client(std::string origin) : origin_(std::move(origin)), curl_(curl_easy_init()) {}
    ~Client() { curl_easy_cleanup(curl_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::string token;

    json call(const std::string& method, const std::string& path, const json& body = nullptr) {
        std::string url = origin_ + path, text = body.is_null() ? "" : body.dump(), answer;
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
        curl_easy_reset(curl_);
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
        if (!body.is_null()) curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, text.c_str());
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
        CURLcode rc = curl_easy_perform(curl_);
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        if (rc != CURLE_OK || status >= 300) {
            throw std::runtime_error(method + " " + path + " failed (" + std::to_string(status) + "): " + answer);
        }
        return answer.empty() ? json() : json::parse(answer);
    }

private:
    std::string origin_;
    CURL* curl_;
};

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
        std::fprintf(stderr, "bench-matters: unreadable wrk output:\n%s\n", output.c_str());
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

// Titles like a real list: parties, a cause, now and then a court and a case number.
json matterBody(int i) {
    static const char* const kCauses[] = {"买卖合同纠纷", "民间借贷纠纷", "建设工程施工合同纠纷", "房屋租赁合同纠纷",
                                          "机动车交通事故责任纠纷", "劳动争议", "离婚纠纷", "股权转让纠纷"};
    static const char* const kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    std::string n = std::to_string(i);
    std::string plaintiff = std::string(kSurnames[i % 10]) + "某" + n;
    std::string defendant = std::string(kSurnames[(i / 10) % 10]) + "某某公司" + n;
    json body = {{"title", plaintiff + "诉" + defendant + kCauses[i % 8]},
                 {"caseType", "civil"},
                 {"role", i % 3 == 0 ? "defendant" : "plaintiff"},
                 {"ourParty", plaintiff},
                 {"counterparty", defendant}};
    if (i % 2 == 0) body["court"] = "北京市朝阳区人民法院";
    if (i % 4 == 0) body["caseNo"] = "(2025)京0105民初" + n + "号";
    return body;
}

std::string encoded(const std::string& text) {
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
    }
    return out;
}

}  // namespace

int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto work = fs::temp_directory_path() / ("tavio-bench-matters-" + std::to_string(::getpid()));
    fs::create_directories(work / "assets");
    std::ofstream(work / "assets" / "index.html") << std::string(4096, 'x');
    int exitCode = 0;
    try {
        CodeBook codes;
        tavio::app::Service service({.dataDir = work / "data", .assetsDir = work / "assets",
                                     .passwordCost = tavio::iam::PasswordCost::minimal(), .outbox = &codes});
        tavio::net::ServerOptions options;
        options.port = 0;
        tavio::net::HttpServer server(options, service);
        server.start();
        std::string origin = "http://127.0.0.1:" + std::to_string(server.port());

        Client client(origin);
        const std::string email = "owner@bench.test";
        auto verification = client.call("POST", "/api/iam/email-verifications", {{"email", email}, {"purpose", "registration"}});
        auto user = client.call("POST", "/api/iam/users",
                                {{"email", email}, {"verificationId", verification["verificationId"]},
                                 {"code", codes.code(email)}, {"password", "bench-password"}});
        client.token = client.call("POST", "/api/iam/sessions",
                                   {{"email", email}, {"method", "password"}, {"password", "bench-password"}})["token"];
        std::string tenant = "/api/main/tenants/" + user["personalTenantId"].get<std::string>();

        auto seedStart = std::chrono::steady_clock::now();
        std::string someMatter;
        for (int i = 0; i < kMatters; ++i) {
            auto answer = client.call("POST", tenant + "/matters", matterBody(i));
            if (i == kMatters / 2) someMatter = answer["matter"]["id"];
        }
        double seedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - seedStart).count();
        auto hits = client.call("GET", tenant + "/matters?pageSize=20&keyword=" + encoded("合同纠纷"))["total"];

        struct Load {
            std::string label;
            std::string path;
            bool authorised;
        } loads[] = {
            {"static file (baseline)", "/index.html", false},
            {"listMatters page of 20", tenant + "/matters?current=1&pageSize=20", true},
            {"listMatters \"合同纠纷\"", tenant + "/matters?current=1&pageSize=20&keyword=" + encoded("合同纠纷"), true},
            {"listMatters \"张某\" (2 chars)", tenant + "/matters?current=1&pageSize=20&keyword=" + encoded("张某"), true},
            {"getMatter", tenant + "/matters/" + someMatter, true},
        };
        std::printf("bench-matters: %d matters in one tenant (seeded through the API in %.1f s; \"合同纠纷\" matches %s),\n"
                    "%d concurrent keep-alive clients on loopback, %d s per read (wrk)\n",
                    kMatters, seedSeconds, hits.dump().c_str(), kClients, kSeconds);
        std::string loadAverage;
        std::getline(std::ifstream("/proc/loadavg"), loadAverage);
        std::printf("machine: %u cores, load average %s\n", std::thread::hardware_concurrency(),
                    loadAverage.substr(0, loadAverage.find(' ')).c_str());
        std::printf("%-30s %12s %10s %10s %8s %10s  %s\n", "operation", "requests/s", "p50 ms", "p99 ms", "errors",
                    "p99 ratio", "aim < 3x static");
        double baseline = 0;
        for (const auto& load : loads) {
            auto figures = runWrk(origin + load.path, load.authorised ? client.token : "");
            if (!figures) {
                std::fprintf(stderr, "bench-matters: wrk is needed (scripts/bootstrap-system installs it)\n");
                exitCode = 1;
                break;
            }
            if (baseline == 0) baseline = figures->p99;
            double ratio = baseline > 0 ? figures->p99 / baseline : 0;
            const char* verdict = !load.authorised ? "(baseline)" : ratio < kAimRatio && figures->errors == 0 ? "met" : "MISSED";
            std::printf("%-30s %12.0f %10.2f %10.2f %8ld %9.2fx  %s\n", load.label.c_str(), figures->requestsPerSecond,
                        figures->p50, figures->p99, figures->errors, ratio, verdict);
        }
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-matters: %s\n", e.what());
        exitCode = 1;
    }
    fs::remove_all(work);
    curl_global_cleanup();
    return exitCode;
}
