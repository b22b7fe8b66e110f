/*
 * Runs wrk as a child process and reads back its figures. runWrk builds the command line from a
 * WrkLoad. wrkOutput spawns wrk with its stdout on a pipe, reads until end of file and reaps the
 * child. runWrk then pulls the 99th percentile, which must be present, and the optional median,
 * rate and error counts out of the text with regexes. loadAverage reads the first field of
 * /proc/loadavg.
 */
#include "wrk.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <vector>

extern char** environ;

namespace tavio::bench {

namespace {
// Converts a wrk latency to milliseconds: "850.00us" gives 0.85, "1.20s" gives 1200, and "ms"
// passes through unchanged.
double millis(const std::string& number, const std::string& unit) {
    double v = std::stod(number);
    if (unit == "us") return v / 1000.0;
    if (unit == "s") return v * 1000.0;
    return v;
}

// Runs wrk and answers what it printed, or nothing when it could not be started.
std::optional<std::string> wrkOutput(std::vector<std::string> args) {
    // argv points into the strings of args, which is owned by this call and lives until the spawn
    // is done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // In the child, stdout becomes the pipe's write end, and the child's copy of the read end is
    // closed.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    // The search path is used to find wrk. The child's stderr is not redirected, so wrk's own
    // messages go to this process's stderr.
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
    return output;
}
}  // namespace

std::optional<WrkFigures> runWrk(const WrkLoad& load) {
    // -t1 gives one thread holding all the connections. --latency makes wrk print the percentile
    // lines that p50 and p99 match.
    std::vector<std::string> args = {"wrk", "-t1", "-c" + std::to_string(load.clients),
                                     "-d" + std::to_string(load.seconds) + "s", "--latency"};
    if (!load.token.empty()) {
        args.push_back("-H");
        args.push_back("Authorization: Bearer " + load.token);
    }
    if (!load.script.empty()) {
        args.push_back("-s");
        args.push_back(load.script);
    }
    args.push_back(load.url);
    auto output = wrkOutput(std::move(args));
    if (!output) return std::nullopt;

    WrkFigures f;
    std::smatch m;
    // The percentile patterns require a newline and indentation before "50%" or "99%", so they
    // match only lines of the latency distribution. The regexes are compiled once, on the first
    // call.
    static const std::regex p50(R"(\n\s+50%\s+([\d.]+)(us|ms|s)\b)"), p99(R"(\n\s+99%\s+([\d.]+)(us|ms|s)\b)"),
        rps(R"(Requests/sec:\s+([\d.]+))"), non2xx(R"(Non-2xx or 3xx responses:\s+(\d+))"),
        socketErrors(R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))");
    // Only the 99th percentile is required. Without it the whole output is printed, so the failure
    // can be read.
    if (!std::regex_search(*output, m, p99)) {
        std::fprintf(stderr, "unreadable wrk output:\n%s\n", output->c_str());
        return std::nullopt;
    }
    f.p99 = millis(m[1], m[2]);
    if (std::regex_search(*output, m, p50)) f.p50 = millis(m[1], m[2]);
    if (std::regex_search(*output, m, rps)) f.requestsPerSecond = std::stod(m[1]);
    if (std::regex_search(*output, m, non2xx)) f.errors += std::stol(m[1]);
    if (std::regex_search(*output, m, socketErrors)) {
        // All four socket error counts add to the non-2xx count: "Non-2xx or 3xx responses: 5"
        // plus "connect 0, read 3, write 0, timeout 2" gives 10.
        for (int i = 1; i <= 4; ++i) f.errors += std::stol(m[i]);
    }
    return f;
}

std::string loadAverage() {
    std::string line;
    std::getline(std::ifstream("/proc/loadavg"), line);
    // "0.52 0.58 0.59 1/467 1234" gives "0.52". A missing file leaves line empty, and find returns
    // npos, so the answer is "".
    return line.substr(0, line.find(' '));
}

}  // namespace tavio::bench
