// Uploads and text recognition, measured on the real service in this process:
//  - ten concurrent form-post uploads of 20 MB each: the growth of the resident memory of
//    the process (aim: under 32 MB, so no upload is ever held whole in memory) and the
//    wall time, beside the time the disk itself takes to write and sync the same bytes;
//  - the recognition time of one A4 page of Chinese text drawn at 300 dpi.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/service.hpp"
#include "extraction/extractor.hpp"
#include "extraction/fixtures.hpp"
#include "files/store.hpp"
#include "net/server.hpp"
#include "storage/ids.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kUploads = 10;
constexpr std::size_t kFileBytes = 20 * 1024 * 1024;
constexpr double kBudgetMb = 32;

double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Posts the form in 256 KB writes, as a browser would stream it, and waits for the answer.
int post(unsigned short port, const nlohmann::json& fields, const std::string& chunk) {
    const std::string boundary = "bench-boundary";
    std::string head;
    for (const auto& [name, value] : fields.items()) {
        head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value.get<std::string>() + "\r\n";
    }
    head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"scan.pdf\"\r\nContent-Type: application/pdf\r\n\r\n";
    std::string tail = "\r\n--" + boundary + "--\r\n";
    std::size_t length = head.size() + kFileBytes + tail.size();
    std::string request = "POST /storage/uploads HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" +
                          boundary + "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n" + head;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    auto sendAll = [fd](const char* data, std::size_t size) {
        while (size > 0) {
            auto n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    };
    bool ok = sendAll(request.data(), request.size());
    for (std::size_t sent = 0; ok && sent < kFileBytes; sent += chunk.size()) ok = sendAll(chunk.data(), chunk.size());
    ok = ok && sendAll(tail.data(), tail.size());
    char answer[256] = {};
    auto n = ::recv(fd, answer, sizeof answer - 1, 0);
    ::close(fd);
    return ok && n > 12 ? std::atoi(answer + 9) : 0;
}

void uploads(const fs::path& dir) {
    tavio::app::Service service({.dataDir = dir / "data", .assetsDir = {}});
    tavio::net::ServerOptions options;
    options.port = 0;
    tavio::net::HttpServer server(options, service);
    server.start();
    auto& store = service.files();
    std::vector<nlohmann::json> credentials;
    for (int i = 0; i < kUploads; ++i) {
        credentials.push_back(store.issueCredential("0000aaaa-0000-4000-8000-00000000000b", "bench", "scan.pdf",
                                                    "application/pdf", kFileBytes, "http://127.0.0.1")["upload"]["fields"]);
    }
    const std::string chunk(256 * 1024, 'x');

    double before = residentMb();
    std::atomic<bool> running{true};
    std::atomic<double> peak{before};
    std::thread sampler([&] {
        while (running) {
            double now = residentMb();
            if (now > peak) peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    auto started = Clock::now();
    std::vector<std::thread> clients;
    std::atomic<int> ok{0};
    for (int i = 0; i < kUploads; ++i) {
        clients.emplace_back([&, i] { ok += post(server.port(), credentials[static_cast<std::size_t>(i)], chunk) == 204 ? 1 : 0; });
    }
    for (auto& c : clients) c.join();
    double uploadSeconds = seconds(started);
    running = false;
    sampler.join();
    server.stop();

    // The disk's own speed for the same bytes: ten files written and synced side by side.
    auto diskStarted = Clock::now();
    std::vector<std::thread> writers;
    for (int i = 0; i < kUploads; ++i) {
        writers.emplace_back([&, i] {
            int fd = ::open((dir / ("disk-" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            for (std::size_t written = 0; written < kFileBytes; written += chunk.size()) {
                if (::write(fd, chunk.data(), chunk.size()) < 0) break;
            }
            ::fsync(fd);
            ::close(fd);
        });
    }
    for (auto& w : writers) w.join();
    double diskSeconds = seconds(diskStarted);

    double totalMb = kUploads * kFileBytes / (1024.0 * 1024.0);
    std::printf("uploads: %d of %d × 20 MB accepted\n", ok.load(), kUploads);
    std::printf("  resident memory growth   %6.1f MB   (budget %.0f MB; %.0f MB were uploaded)\n", peak - before, kBudgetMb, totalMb);
    std::printf("  upload wall time         %6.2f s    (%.0f MB/s)\n", uploadSeconds, totalMb / uploadSeconds);
    std::printf("  disk write + fsync alone %6.2f s    (%.0f MB/s, the baseline)\n", diskSeconds, totalMb / diskSeconds);
}

void recognition(const fs::path& dir) {
    std::vector<std::string> lines;
    for (int i = 0; i < 24; ++i) {
        lines.push_back("第" + std::to_string(i + 1) + "条 借款人应于2024年3月5日前向出借人归还借款人民币伍万元整。");
    }
    auto page = dir / "page.png";
    tavio::testing::writeTextPng(page, lines, 300, 842);
    // The first reading loads the models; the figure is a second reading on a warm engine.
    tavio::extraction::extractFile(page, "image/png");
    auto started = Clock::now();
    auto result = tavio::extraction::extractFile(page, "image/png");
    double warm = seconds(started);
    std::printf("recognition of one A4 page at 300 dpi (24 lines of Chinese): %.2f s, %zu characters read%s\n", warm,
                result.text.size() / 3, result.ok ? "" : " (failed)");
    tavio::testing::releaseDrawingCaches();
}

}  // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / ("tavio-bench-uploads-" + tavio::storage::newId());
    fs::create_directories(dir);
    uploads(dir);
    recognition(dir);
    fs::remove_all(dir);
    return 0;
}
