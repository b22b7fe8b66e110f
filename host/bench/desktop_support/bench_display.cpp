/*
 * Gives the desktop benchmarks a display, the port of a loopback service origin, process-tree
 * memory, a wall clock and an optional reference browser. ensureDisplay has to run first in main,
 * because without a display it replaces the process by the same command line under xvfb-run and
 * sets an environment marker that stops a second relaunch. treeRssKb sums VmRSS over a process and
 * every descendant, finding children by reading each process's parent from /proc/<pid>/stat.
 * miniBrowser asks pkg-config for the WebKitGTK library folder and returns "" whenever any step
 * fails.
 */
#include "bench_display.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "bridge/deployment.hpp"
#include "bridge/origin.hpp"

namespace tavio::bench {

namespace fs = std::filesystem;

// Returns at once when DISPLAY or WAYLAND_DISPLAY is set to a non-empty value; an empty variable
// counts as no display.
void ensureDisplay(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return;
    // The marker set below survives execvp, so a relaunched process that still has no display
    // exits with status 1 instead of relaunching forever.
    if (std::getenv("TAVIO_BENCH_UNDER_XVFB")) {
        std::cerr << "no display even under xvfb-run\n";
        std::exit(1);
    }
    ::setenv("TAVIO_BENCH_UNDER_XVFB", "1", 1);
    // -a lets xvfb-run choose a free server number, and the screen spec goes to the server as the
    // single argument after -s; the whole original argv follows, program name included, so
    // xvfb-run reruns the same command.
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1920x1200x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    // Reached only when execvp failed, for example when xvfb-run is not on PATH.
    std::perror("xvfb-run (package xvfb)");
    std::exit(1);
}

std::uint16_t loopbackServicePort() {
    const auto origin = bridge::parseOrigin(bridge::builtInSettings().serviceBaseUrl);
    if (!origin || origin->scheme != "http" || origin->host != "127.0.0.1") return 0;
    return origin->port;
}

namespace {

long rssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // A line such as "VmRSS:   2048 kB" gives 2048: strtol skips the blanks after the
        // six-character prefix and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    // Kernel threads have no VmRSS line, and a process that has exited has no file, so both give
    // 0.
    return 0;
}

pid_t parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold spaces or ')', so the last ')' is used;
    // skipping ") " leaves "state ppid ...".
    const auto close = text.rfind(')');
    // A missing or empty stat file gives parent 0, which never equals a real root.
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

}  // namespace

long treeRssKb(pid_t root) {
    long total = rssKb(root);
    // Each child found recurses, so /proc is scanned once for every process in the tree.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries are processes; names such as "self" or "sys" are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (pid != root && parentOf(pid) == root) total += treeRssKb(pid);
    }
    return total;
}

double epochMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

std::string miniBrowser() {
    // Only the first output line is read; stderr is discarded, so an uninstalled library simply
    // yields no output.
    FILE* pipe = ::popen("pkg-config --variable=libdir webkit2gtk-4.1 2>/dev/null", "r");
    if (!pipe) return "";
    char buffer[512] = {};
    const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
    ::pclose(pipe);
    if (!read) return "";
    std::string libdir(buffer);
    while (!libdir.empty() && (libdir.back() == '\n' || libdir.back() == ' ')) libdir.pop_back();
    const fs::path path = fs::path(libdir) / "webkit2gtk-4.1" / "MiniBrowser";
    // Yields "" when the library is found but the browser binary is not installed.
    return fs::exists(path) ? path.string() : "";
}

}  // namespace tavio::bench
