// Time from launching the program to the interface's first contentful paint, and the
// resident memory of the program with its web processes once the page has settled.
// The baseline is MiniBrowser, the bare WebKitGTK browser of the library, loading the
// same built interface from a loopback server (it is told the address through WebDriver
// as soon as it is up, since in automation mode it starts on a blank page).

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "bench_display.hpp"
#include "bridge/assets.hpp"
#include "loopback_http_server.hpp"
#include "webdriver_client.hpp"

namespace fs = std::filesystem;

namespace {

struct Sample {
    double first_paint_ms = -1;  // from launch
    long rss_kb = 0;             // program and its child processes
};

const char* kFirstPaint = R"JS(
const done = arguments[arguments.length - 1];
(async () => {
  for (let i = 0; i < 300; i++) {
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    if (paint && location.protocol !== 'about:') { done(performance.timeOrigin + paint.startTime); return; }
    await new Promise(r => setTimeout(r, 50));
  }
  done(null);
})();
)JS";

Sample measure(const std::string& program, const std::vector<std::string>& args, const std::string& navigate_to) {
    Sample sample;
    const double launched = tavio::bench::epoch_ms();
    tavio::testing::WebDriverSession session(program, args);
    if (!session.ok()) {
        std::cerr << "session failed: " << session.error() << "\n";
        return sample;
    }
    if (!navigate_to.empty()) session.navigate(navigate_to);
    const auto painted = session.execute_async(kFirstPaint);
    if (painted.is_number()) sample.first_paint_ms = painted.get<double>() - launched;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // let the page settle
    sample.rss_kb = tavio::bench::tree_rss_kb(session.driver_pid());
    return sample;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    tavio::bench::ensure_display(argc, argv);
    const std::string mini = tavio::bench::mini_browser();
    if (mini.empty()) {
        std::cerr << "bench-startup: MiniBrowser not found (package libwebkit2gtk-4.1-0)\n";
        return 1;
    }
    // The same built interface, served over loopback HTTP for the bare browser.
    const fs::path dist = TAVIO_INTERFACE_DIST;
    tavio::testing::LoopbackHttpServer assets([&dist](const tavio::testing::ReceivedRequest& r, tavio::testing::Connection& c) {
        std::string path = r.target.substr(0, r.target.find('?'));
        if (path == "/" || path.find("..") != std::string::npos) path = "/index.html";
        fs::path file = dist / path.substr(1);
        if (!fs::is_regular_file(file)) file = dist / "index.html";
        const std::string body = read_file(file);
        c.write("HTTP/1.1 200 OK\r\nContent-Type: " + std::string(tavio::bridge::media_type_for(file.string())) +
                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    });

    // One warm-up launch of each so that both read their libraries from the page cache.
    (void)measure(TAVIO_DESKTOP_PROGRAM, {"--automation"}, "");
    (void)measure(mini, {"--automation"}, assets.url("/index.html"));
    const Sample host = measure(TAVIO_DESKTOP_PROGRAM, {"--automation"}, "");
    const Sample bare = measure(mini, {"--automation"}, assets.url("/index.html"));
    if (host.first_paint_ms < 0 || bare.first_paint_ms < 0) {
        std::cerr << "bench-startup: no first paint measured\n";
        return 1;
    }
    std::cout << "launch to first contentful paint:\n"
              << "  tavio-desktop:              " << host.first_paint_ms << " ms\n"
              << "  baseline, bare MiniBrowser: " << bare.first_paint_ms << " ms\n"
              << "  ratio: " << host.first_paint_ms / bare.first_paint_ms << " (budget: at most 1.2)\n"
              << "resident memory after start (program and its web processes):\n"
              << "  tavio-desktop:              " << host.rss_kb / 1024 << " MiB\n"
              << "  baseline, bare MiniBrowser: " << bare.rss_kb / 1024 << " MiB\n";
    return 0;
}
