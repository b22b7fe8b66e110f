// The case list under load: 2,000 matters in one tenant, 50 concurrent keep-alive clients on
// loopback (wrk), each read for a few seconds; the 99th percentile is printed beside the
// same load on a static file served by the same process (aim: under 3 times the file's).
// The same list asked again finds its matches kept from the first time; the "varied text"
// row asks for another party on every request, so its matches are looked up each time.
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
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

using nlohmann::json;
using tavio::bench::encoded;
namespace fs = std::filesystem;

constexpr int kMatters = 2000;
constexpr double kAimRatio = 3.0;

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

}  // namespace

int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto work = fs::temp_directory_path() / ("tavio-bench-matters-" + std::to_string(::getpid()));
    fs::create_directories(work / "assets");
    std::ofstream(work / "assets" / "index.html") << std::string(4096, 'x');
    int exitCode = 0;
    try {
        tavio::bench::CodeBook codes;
        tavio::app::Service service({.dataDir = work / "data", .assetsDir = work / "assets",
                                     .passwordCost = tavio::iam::PasswordCost::minimal(), .outbox = &codes});
        tavio::net::ServerOptions options;
        options.port = 0;
        tavio::net::HttpServer server(options, service);
        server.start();
        std::string origin = "http://127.0.0.1:" + std::to_string(server.port());

        tavio::bench::Client client(origin);
        auto user = client.signUp(codes, "owner@bench.test");
        std::string tenant = "/api/main/tenants/" + user["personalTenantId"].get<std::string>();

        auto seedStart = std::chrono::steady_clock::now();
        std::string someMatter;
        for (int i = 0; i < kMatters; ++i) {
            auto answer = client.call("POST", tenant + "/matters", matterBody(i));
            if (i == kMatters / 2) someMatter = answer["matter"]["id"];
        }
        double seedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - seedStart).count();
        auto hits = client.call("GET", tenant + "/matters?pageSize=20&keyword=" + encoded("合同纠纷"))["total"];

        // Every request asks for another party ("某某公司0" … "某某公司1999"): a list not read
        // before, so the matches are looked up each time rather than kept between requests.
        auto variedScript = work / "varied-search.lua";
        std::ofstream(variedScript) << "local n = 0\n"
                                       "request = function()\n"
                                       "  n = n + 1\n"
                                       "  return wrk.format(nil, \""
                                    << tenant << "/matters?current=1&pageSize=20&keyword=" << encoded("某某公司")
                                    << "\" .. (n * 7919 % " << kMatters << "))\nend\n";

        struct Load {
            std::string label;
            std::string path;
            bool authorised;
            std::string script{};
        } loads[] = {
            {"static file (baseline)", "/index.html", false},
            {"listMatters page of 20", tenant + "/matters?current=1&pageSize=20", true},
            {"listMatters \"合同纠纷\"", tenant + "/matters?current=1&pageSize=20&keyword=" + encoded("合同纠纷"), true},
            {"listMatters \"张某\" (2 chars)", tenant + "/matters?current=1&pageSize=20&keyword=" + encoded("张某"), true},
            {"listMatters varied text", tenant + "/matters", true, variedScript.string()},
            {"getMatter", tenant + "/matters/" + someMatter, true},
        };
        tavio::bench::WrkLoad load;
        std::printf("bench-matters: %d matters in one tenant (seeded through the API in %.1f s; \"合同纠纷\" matches %s),\n"
                    "%d concurrent keep-alive clients on loopback, %d s per read (wrk)\n",
                    kMatters, seedSeconds, hits.dump().c_str(), load.clients, load.seconds);
        std::printf("machine: %u cores, load average %s\n", std::thread::hardware_concurrency(),
                    tavio::bench::loadAverage().c_str());
        std::printf("%-30s %12s %10s %10s %8s %10s  %s\n", "operation", "requests/s", "p50 ms", "p99 ms", "errors",
                    "p99 ratio", "aim < 3x static");
        double baseline = 0;
        for (const auto& read : loads) {
            load.url = origin + read.path;
            load.token = read.authorised ? client.token : "";
            load.script = read.script;
            auto figures = tavio::bench::runWrk(load);
            if (!figures) {
                std::fprintf(stderr, "bench-matters: wrk is needed (scripts/bootstrap-system installs it)\n");
                exitCode = 1;
                break;
            }
            if (baseline == 0) baseline = figures->p99;
            double ratio = baseline > 0 ? figures->p99 / baseline : 0;
            const char* verdict = !read.authorised ? "(baseline)" : ratio < kAimRatio && figures->errors == 0 ? "met" : "MISSED";
            std::printf("%-30s %12.0f %10.2f %10.2f %8ld %9.2fx  %s\n", read.label.c_str(), figures->requestsPerSecond,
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
