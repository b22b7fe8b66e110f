#pragma once
// Loads one URL with wrk (concurrent keep-alive clients on one thread) and reads the figures
// it prints. wrk is installed by scripts/bootstrap-system.

#include <optional>
#include <string>

namespace tavio::bench {

struct WrkFigures {
    double requestsPerSecond = 0, p50 = 0, p99 = 0;  // latencies in milliseconds
    long errors = 0;                                   // non-2xx answers and socket errors
};

struct WrkLoad {
    std::string url;
    std::string token;  // sent as a bearer token when not empty
    std::string script;  // a Lua script for wrk (-s) when not empty, such as one varying the path
    int clients = 50;
    int seconds = 5;
};

// Empty when wrk cannot be started or its output cannot be read (the output goes to stderr).
std::optional<WrkFigures> runWrk(const WrkLoad& load);

// The machine's one-minute load average, printed beside the figures: other work on the
// machine shows in every row alike.
std::string loadAverage();

}  // namespace tavio::bench
