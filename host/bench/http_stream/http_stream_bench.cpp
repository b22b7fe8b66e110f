// Throughput of a 50 MB body read in the page through the host's HTTP plug-in, beside
// the web view's own fetch of the same loopback URL (budget: at least half of it).

#include <iostream>
#include <memory>

#include "bench_display.hpp"
#include "loopback_http_server.hpp"
#include "webdriver_client.hpp"

namespace {

// Decimal megabytes: 50,000,000 bytes, which the 1e6 divisor in megabytesPerSecond turns back into
// 50 MB.
constexpr std::size_t kBodySize = 50u * 1000u * 1000u;

// Each fetch_read_body reply is taken as a byte array whose last byte is a flag; a final 1 ends
// the loop and that reply is not added to total, otherwise its first length - 1 bytes are counted.
// The script reports bytes, elapsed ms and the number of reads, or an error string.
const char* kThroughHost = R"JS(
const done = arguments[arguments.length - 1];
const bridge = window.__TAVIO_BRIDGE__;
(async () => {
  const started = performance.now();
  const rid = await bridge.invoke('plugin:http|fetch', {clientConfig: {method: 'GET', url: URL, headers: [], data: null}});
  const head = await bridge.invoke('plugin:http|fetch_send', {rid});
  let total = 0;
  let reads = 0;
  for (;;) {
    const chunk = new Uint8Array(await bridge.invoke('plugin:http|fetch_read_body', {rid: head.rid}));
    reads += 1;
    if (chunk[chunk.length - 1] === 1) break;
    total += chunk.length - 1;
  }
  done({bytes: total, ms: performance.now() - started, reads});
})().catch(e => done({error: String(e)}));
)JS";

// The baseline reads the same URL through the page's own stream reader; cache: 'no-store' keeps
// the warm-up run from serving later runs from cache.
const char* kOwnFetch = R"JS(
const done = arguments[arguments.length - 1];
(async () => {
  const started = performance.now();
  const response = await fetch(URL, {cache: 'no-store'});
  const reader = response.body.getReader();
  let total = 0;
  for (;;) {
    const {done: finished, value} = await reader.read();
    if (finished) break;
    total += value.length;
  }
  done({bytes: total, ms: performance.now() - started});
})().catch(e => done({error: String(e)}));
)JS";

// The script must contain URL at least once, or find gives npos and replace throws; the first two
// occurrences become a quoted JavaScript string literal.
std::string withUrl(std::string script, const std::string& url) {
    const auto at = script.find("URL");
    script.replace(at, 3, "'" + url + "'");
    if (const auto again = script.find("URL"); again != std::string::npos) script.replace(again, 3, "'" + url + "'");
    return script;
}

// Example: 50,000,000 bytes in 400 ms gives 50 / 0.4 = 125 MB/s.
double megabytesPerSecond(const nlohmann::json& run) { return run["bytes"].get<double>() / 1e6 / (run["ms"].get<double>() / 1000.0); }

}  // namespace

// Any reported setup or run failure exits with status 1, while a build whose service origin is not
// loopback exits with 0, so the bench counts as skipped rather than failed.
int main(int argc, char** argv) {
    tavio::bench::ensureDisplay(argc, argv);
    const auto port = tavio::bench::loopbackServicePort();
    if (port == 0) {
        std::cout << "bench-http-stream: the build's service base URL is not a loopback http origin; skipped\n";
        return 0;
    }
    // A shared pointer lets the handler capture the 50 MB body by value without copying the buffer
    // itself.
    const auto body = std::make_shared<std::string>(kBodySize, 'b');
    tavio::testing::LoopbackHttpServer server(
        [body](const tavio::testing::ReceivedRequest&, tavio::testing::Connection& c) {
            c.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nAccess-Control-Allow-Origin: *\r\n"
                    "Cache-Control: no-store\r\nContent-Length: " + std::to_string(body->size()) + "\r\n\r\n");
            c.write(*body);
        },
        port);
    // Port 0 is taken as failing to bind the service port, which the desktop program's HTTP scope
    // expects to reach.
    if (server.port() == 0) {
        std::cerr << "bench-http-stream: port " << port << " is taken (stop the local service first)\n";
        return 1;
    }
    tavio::testing::WebDriverSession session(TAVIO_DESKTOP_PROGRAM, {"--automation"});
    if (!session.ok()) {
        std::cerr << "bench-http-stream: " << session.error() << "\n";
        return 1;
    }
    const std::string url = server.url("/bench/body.bin");
    // The first run's result is discarded; it only warms the connection and caches before either
    // measured run.
    session.executeAsync(withUrl(kOwnFetch, url));  // warm both paths once
    const auto own = session.executeAsync(withUrl(kOwnFetch, url));
    const auto host = session.executeAsync(withUrl(kThroughHost, url));
    // Both runs must carry ms, or the rates below would read missing fields; any failure prints
    // both raw replies.
    if (own.contains("error") || host.contains("error") || !own.contains("ms") || !host.contains("ms")) {
        std::cerr << "bench-http-stream: " << own.dump() << " " << host.dump() << "\n";
        return 1;
    }
    const double ownRate = megabytesPerSecond(own);
    const double hostRate = megabytesPerSecond(host);
    std::cout << "body: " << host["bytes"] << " bytes\n"
              << "through the host's HTTP plug-in: " << host["ms"].get<double>() << " ms, " << hostRate << " MB/s in "
              << host["reads"] << " reads\n"
              << "baseline, web view's own fetch:  " << own["ms"].get<double>() << " ms, " << ownRate << " MB/s\n"
              << "ratio: " << hostRate / ownRate << " (budget: at least 0.5)\n";
    return 0;
}
