// tavio-server: the local implementation of the cloud contract.
//   tavio-server --port 8787 --data-dir DIR --assets interface/dist
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>

#include "api/validation.hpp"
#include "app/service.hpp"
#include "net/server.hpp"

namespace {

void usage() {
    std::puts(
        "用法: tavio-server [--host 127.0.0.1] [--port 8787] --data-dir 目录 [--assets 界面目录] [--quiet]\n"
        "  --data-dir  数据库所在目录（不存在时创建）\n"
        "  --assets    构建好的界面目录（interface/dist），浏览器模式从这里加载\n"
        "  --quiet     不逐条打印请求日志");
}

std::string timeOfDay() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", dataDir, assets;
    unsigned port = 8787;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tavio-server: %s 缺少取值\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--host") host = value();
        else if (arg == "--port") {
            std::string text = value();
            char* end = nullptr;
            unsigned long number = std::strtoul(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || number > 65535) {
                std::fprintf(stderr, "tavio-server: 端口无效: %s\n", text.c_str());
                return 2;
            }
            port = static_cast<unsigned>(number);
        } else if (arg == "--data-dir") dataDir = value();
        else if (arg == "--assets") assets = value();
        else if (arg == "--quiet") quiet = true;
        else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "tavio-server: 未知参数 %s\n", arg.c_str());
            usage();
            return 2;
        }
    }
    if (dataDir.empty()) {
        std::fprintf(stderr, "tavio-server: 需要 --data-dir\n");
        usage();
        return 2;
    }

    // SIGTERM and SIGINT are taken synchronously by the main thread; the workers never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        tavio::app::Service service({.dataDir = dataDir, .assetsDir = assets, .hostNames = {host}});
        tavio::net::ServerOptions options;
        options.address = host;
        options.port = static_cast<unsigned short>(port);
        std::mutex logMutex;
        if (!quiet) {
            options.log = [&logMutex](const tavio::api::Request& request, int status, std::chrono::microseconds elapsed) {
                // The path only: query texts may hold what a user searched for.
                std::string path = tavio::api::printable(std::string_view(request.path).substr(0, 512));
                char line[2200];
                std::snprintf(line, sizeof line, "%s %s %s %d %.1fms\n", timeOfDay().c_str(),
                              std::string(tavio::api::methodText(request.method)).c_str(), path.c_str(), status,
                              static_cast<double>(elapsed.count()) / 1000.0);
                std::lock_guard guard(logMutex);
                std::fputs(line, stdout);
                std::fflush(stdout);
            };
        }
        tavio::net::HttpServer server(options, service);
        server.start();
        std::printf("tavio-server 正在监听 http://%s:%u （数据目录 %s）\n", host.c_str(), server.port(), dataDir.c_str());
        std::fflush(stdout);

        int received = 0;
        sigwait(&stopSignals, &received);
        std::printf("tavio-server 收到%s，正在停止…\n", received == SIGTERM ? " SIGTERM" : " SIGINT");
        std::fflush(stdout);
        server.stop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavio-server: 启动失败: %s\n", error.what());
        return 1;
    }
    std::puts("tavio-server 已停止");
    return 0;
}
