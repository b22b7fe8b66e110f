// Time from launching the program to the interface's first contentful paint, and the
// resident memory of the program with its web processes once the page has settled.
//
// The baseline is a bare window of our own (startup-bare-window): one GTK window, one
// WebKitWebView, the same compiled-in interface served through the same custom scheme,
// loading the entry page at start. Both are launched by WebKitWebDriver and read the
// page's own first-paint entry, taking turns launch by launch so that a busy machine
// weighs on both alike; the medians are compared.
//
// MiniBrowser, the library's sample browser, is measured too when it is installed, for
// reference only: it starts on a blank page and is then sent to a loopback server, so
// its web process is already running when the interface starts to load.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "bench_display.hpp"
#include "bridge/assets.hpp"
#include "loopback_http_server.hpp"
#include "webdriver_client.hpp"

namespace fs = std::filesystem;

namespace {

struct Sample {
    double firstPaintMs = -1;  // from launch
    long rssKb = 0;             // program and its child processes
};

struct Contender {
    std::string label;
    std::string program;
    std::string navigateTo;  // empty: the program opens the interface itself
    std::vector<Sample> samples;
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

Sample measure(const Contender& contender) {
    Sample sample;
    const double launched = tavio::bench::epochMs();
    tavio::testing::WebDriverSession session(contender.program, {"--automation"});
    if (!session.ok()) {
        std::cerr << contender.label << ": session failed: " << session.error() << "\n";
        return sample;
    }
    if (!contender.navigateTo.empty()) session.navigate(contender.navigateTo);
    const auto painted = session.executeAsync(kFirstPaint);
    if (painted.is_number()) sample.firstPaintMs = painted.get<double>() - launched;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // let the page settle
    sample.rssKb = tavio::bench::treeRssKb(session.driverPid());
    return sample;
}

template <class T>
double median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? static_cast<double>(values[n / 2]) : (static_cast<double>(values[n / 2 - 1]) + values[n / 2]) / 2.0;
}

std::vector<double> firstPaints(const Contender& c) {
    std::vector<double> paints;
    for (const Sample& s : c.samples) paints.push_back(s.firstPaintMs);
    return paints;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int runsRequested(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) return std::max(1, std::atoi(argv[i + 1]));
    }
    return 7;
}

}  // namespace

int main(int argc, char** argv) {
    tavio::bench::ensureDisplay(argc, argv);
    const int runs = runsRequested(argc, argv);

    std::vector<Contender> contenders = {
        {"tavio-desktop", TAVIO_DESKTOP_PROGRAM, "", {}},
        {"bare WebKitGTK window", TAVIO_BARE_WINDOW_PROGRAM, "", {}},
    };
    // The reference browser gets the same built interface over loopback HTTP.
    const fs::path dist = TAVIO_INTERFACE_DIST;
    tavio::testing::LoopbackHttpServer assets([&dist](const tavio::testing::ReceivedRequest& r, tavio::testing::Connection& c) {
        std::string path = r.target.substr(0, r.target.find('?'));
        if (path == "/" || path.find("..") != std::string::npos) path = "/index.html";
        fs::path file = dist / path.substr(1);
        if (!fs::is_regular_file(file)) file = dist / "index.html";
        const std::string body = readFile(file);
        c.write("HTTP/1.1 200 OK\r\nContent-Type: " + std::string(tavio::bridge::mediaTypeFor(file.string())) +
                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    if (const std::string mini = tavio::bench::miniBrowser(); !mini.empty()) {
        contenders.push_back({"MiniBrowser (reference only)", mini, assets.url("/index.html"), {}});
    }

    // One warm-up launch of each so that all read their libraries from the page cache,
    // then the measured launches, taking turns.
    for (const Contender& c : contenders) (void)measure(c);
    for (int round = 0; round < runs; ++round) {
        for (Contender& c : contenders) {
            const Sample s = measure(c);
            if (s.firstPaintMs < 0) {
                std::cerr << "bench-startup: no first paint measured for " << c.label << "\n";
                return 1;
            }
            c.samples.push_back(s);
        }
    }

    std::cout << std::fixed << std::setprecision(0)
              << "launch to first contentful paint, median of " << runs << " alternating launches (min-max):\n";
    for (const Contender& c : contenders) {
        const std::vector<double> paints = firstPaints(c);
        std::cout << "  " << std::left << std::setw(30) << c.label << std::right << std::setw(6) << median(paints)
                  << " ms  (" << *std::min_element(paints.begin(), paints.end()) << "-"
                  << *std::max_element(paints.begin(), paints.end()) << ")\n";
    }
    std::cout << std::setprecision(2) << "  ratio tavio-desktop / bare window: "
              << median(firstPaints(contenders[0])) / median(firstPaints(contenders[1])) << " (budget: at most 1.20)\n";
    std::cout << std::setprecision(0)
              << "resident memory after start, median (program, its web processes and the driver):\n";
    for (const Contender& c : contenders) {
        std::vector<long> rss;
        for (const Sample& s : c.samples) rss.push_back(s.rssKb);
        std::cout << "  " << std::left << std::setw(30) << c.label << std::right << std::setw(6) << median(rss) / 1024
                  << " MiB\n";
    }
    return 0;
}
