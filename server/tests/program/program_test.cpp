// The program as an operator runs it: it prints where it listens, writes registration codes
// to its console (and nowhere else), and stops cleanly on SIGTERM.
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

}  // namespace
