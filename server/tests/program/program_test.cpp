// The program as an operator runs it: it prints where it listens, writes registration codes
// to its console (and nowhere else), stops cleanly on SIGTERM, and refuses to share its data
// folder with a second one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/http_client.hpp"

namespace {

class RunningProgram {
public:
    explicit RunningProgram(const std::filesystem::path& dataDir) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(TAVIO_SERVER_PROGRAM, TAVIO_SERVER_PROGRAM, "--port", "0", "--data-dir", dataDir.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
    }
    ~RunningProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_) std::fclose(output_);
    }

    // The next line the program prints that matches, or empty at the end of its output.
    std::string lineMatching(const std::regex& pattern, std::smatch& match) {
        char buffer[1024];
        while (std::fgets(buffer, sizeof buffer, output_)) {
            lines_ = buffer;
            if (std::regex_search(lines_, match, pattern)) return lines_;
        }
        return {};
    }

    int terminate() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    std::string lines_;
};

TEST(Program, PrintsCodesToItsConsoleAndStopsOnSigterm) {
    auto dataDir = std::filesystem::temp_directory_path() / ("tavio-program-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    {
        RunningProgram program(dataDir);
        std::smatch match;
        ASSERT_FALSE(program.lineMatching(std::regex(R"(http://127\.0\.0\.1:(\d+))"), match).empty());
        std::string origin = "http://127.0.0.1:" + match[1].str();

        tavio::testing::HttpClient client(origin);
        std::string body = R"({"email":"user@example.com","purpose":"registration"})";
        auto answer = client.send("POST", "/api/iam/email-verifications", {"Content-Type: application/json"}, &body);
        EXPECT_EQ(answer.status, 201);
        auto line = program.lineMatching(std::regex(R"(\[注册验证码\] user@example\.com: (\d{6}))"), match);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(answer.body.find(match[1].str()), std::string::npos) << "the code leaked into the answer";

        auto terms = client.send("GET", "/terms");
        EXPECT_EQ(terms.status, 200);
        EXPECT_NE(terms.body.find("用户协议"), std::string::npos);

        int status = program.terminate();
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dataDir / "tavio-server.db"));
    std::filesystem::remove_all(dataDir);
}

// A program started and expected to stop by itself: its exit status and what it wrote to its
// error stream. Killed after half a minute if it does not stop.
struct Ended {
    int status = -1;
    std::string errors;
};

Ended runUntilItStops(const std::filesystem::path& dataDir) {
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        ::execl(TAVIO_SERVER_PROGRAM, TAVIO_SERVER_PROGRAM, "--port", "0", "--data-dir", dataDir.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(err[1]);
    Ended ended;
    for (int waited = 0; waited < 300; ++waited) {
        if (::waitpid(pid, &ended.status, WNOHANG) == pid) break;
        if (waited == 299) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &ended.status, 0);
        }
        ::usleep(100'000);
    }
    char buffer[1024];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) ended.errors.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    return ended;
}

TEST(Program, ASecondServiceOnTheSameDataFolderRefusesToStart) {
    auto dataDir = std::filesystem::temp_directory_path() / ("tavio-program-twice-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    {
        RunningProgram first(dataDir);
        std::smatch match;
        ASSERT_FALSE(first.lineMatching(std::regex(R"(http://127\.0\.0\.1:(\d+))"), match).empty());

        auto second = runUntilItStops(dataDir);
        ASSERT_TRUE(WIFEXITED(second.status)) << "the second service kept running";
        EXPECT_NE(WEXITSTATUS(second.status), 0);
        EXPECT_NE(second.errors.find("数据目录正被另一个 tavio-server 使用"), std::string::npos) << second.errors;

        // The first one is unharmed and, once stopped, lets the folder go.
        tavio::testing::HttpClient client("http://127.0.0.1:" + match[1].str());
        EXPECT_EQ(client.send("GET", "/terms").status, 200);
        EXPECT_EQ(WEXITSTATUS(first.terminate()), 0);
    }
    {
        RunningProgram again(dataDir);
        std::smatch match;
        EXPECT_FALSE(again.lineMatching(std::regex(R"(http://127\.0\.0\.1:(\d+))"), match).empty());
        again.terminate();
    }
    std::filesystem::remove_all(dataDir);
}

}  // namespace
