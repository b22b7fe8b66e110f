// Load on the local service: 50 concurrent keep-alive clients on loopback (wrk), each
// operation for a few seconds, with the 99th percentile beside the budget (10 ms) and beside
// the same load on a static file served by the same process.
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/service.hpp"
#include "net/server.hpp"
#include "service_client.hpp"
#include "wrk.hpp"

namespace {

namespace fs = std::filesystem;

// Compared only with the p99 of the authorised rows. The static file row is printed as the
// baseline.
constexpr double kBudgetMs = 10.0;

}  // namespace

int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The process id in the directory name keeps simultaneous runs from sharing files.
    auto work = fs::temp_directory_path() / ("tavio-bench-load-" + std::to_string(::getpid()));
    fs::create_directories(work / "assets");
    {
        // A static file of the size of a small built script.
        std::ofstream(work / "assets" / "index.html") << std::string(4096, 'x');
    }
    int exitCode = 0;
    try {
        tavio::bench::CodeBook codes;
        // Reads are measured; the cheapest password hashing keeps the set-up of 26 accounts short.
        tavio::app::Service service({.dataDir = work / "data", .assetsDir = work / "assets",
                                     .passwordCost = tavio::iam::PasswordCost::minimal(), .outbox = &codes, .hostNames = {}});
        tavio::net::ServerOptions options;
        options.port = 0;
        tavio::net::HttpServer server(options, service);
        server.start();
        // The origin comes from server.port() after start, because options.port is 0.
        std::string origin = "http://127.0.0.1:" + std::to_string(server.port());

        // owner keeps its token for the measured reads. member is reused, and each signUp replaces
        // its token with the newest account's.
        tavio::bench::Client owner(origin), member(origin);
        owner.signUp(codes, "owner@bench.test");
        std::string team = owner.call("POST", "/api/iam/tenants", {{"name", "基准律所"}})["id"];
        // The 25 members and the owner are the 26 accounts of the set-up.
        for (int i = 0; i < 25; ++i) {
            std::string email = "member" + std::to_string(i) + "@bench.test";
            member.signUp(codes, email);
            owner.call("POST", "/api/iam/tenants/" + team + "/invitations", {{"email", email}});
            // CodeBook keeps one code per address, so after the invitation the entry for this
            // address holds the code the invitation sent, not the registration code.
            member.call("POST", "/api/iam/users/me/memberships", {{"token", codes.code(email)}});
        }

        struct Read {
            const char* label;
            std::string path;
            bool authorised;
        } reads[] = {
            {"static file (baseline)", "/index.html", false},
            {"iam.me", "/api/iam/users/me", true},
            {"iam.tenants.listMembers", "/api/iam/tenants/" + team + "/members?current=1&pageSize=20", true},
        };
        // The defaults are used: 50 clients for 5 seconds per row.
        tavio::bench::WrkLoad load;
        std::printf("bench-load: %d concurrent keep-alive clients on loopback, %d s per operation (wrk)\n", load.clients,
                    load.seconds);
        std::printf("machine: %u cores, load average %s\n", std::thread::hardware_concurrency(),
                    tavio::bench::loadAverage().c_str());
        std::printf("%-26s %12s %10s %10s %8s  %s\n", "operation", "requests/s", "p50 ms", "p99 ms", "errors",
                    "budget p99 < 10 ms");
        for (const auto& read : reads) {
            load.url = origin + read.path;
            // The static file row is loaded without a token. The others use the owner's.
            load.token = read.authorised ? owner.token : "";
            auto figures = tavio::bench::runWrk(load);
            if (!figures) {
                std::fprintf(stderr, "bench-load: wrk is needed (scripts/bootstrap-system installs it)\n");
                exitCode = 1;
                // The later rows are skipped, but the server is still stopped and the work
                // directory removed.
                break;
            }
            // An authorised row is met only with p99 under 10 ms and no errors: p99 9.8 with one
            // error prints MISSED.
            const char* verdict = !read.authorised ? "(baseline)" : figures->p99 < kBudgetMs && figures->errors == 0 ? "met" : "MISSED";
            std::printf("%-26s %12.0f %10.2f %10.2f %8ld  %s\n", read.label, figures->requestsPerSecond, figures->p50,
                        figures->p99, figures->errors, verdict);
        }
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-load: %s\n", e.what());
        exitCode = 1;
    }
    // Runs after the try block, so the temporary files are removed whether set-up threw or not.
    fs::remove_all(work);
    curl_global_cleanup();
    return exitCode;
}
