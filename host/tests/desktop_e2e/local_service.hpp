#pragma once
// The real tavio-server for a desktop test: started on the loopback port the program was
// built for, with a throw-away data folder, its console kept in a file because sign-up
// codes are printed there and nowhere else.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

namespace tavio::testing {

class LocalService {
public:
    LocalService(const std::string& program, unsigned port, const std::filesystem::path& dataDir);
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Whether it came up listening; otherwise error() says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    struct Answer {
        long status = 0;
        nlohmann::json body;
    };
    // One JSON call from the test itself.
    Answer call(const std::string& method, const std::string& path, const nlohmann::json* body = nullptr,
                const std::string& token = {}) const;

    // Registers an account (reading the code from the console) and signs in: the token.
    std::string registerAndSignIn(const std::string& email, const std::string& password);

private:
    std::string console() const;
    // The first match of `pattern` in the console after `from`, waiting up to `seconds`.
    std::optional<std::smatch> waitFor(const std::regex& pattern, std::size_t from, int seconds, std::string& text);

    pid_t pid_ = -1;
    unsigned port_;
    std::filesystem::path consoleFile_;
    std::string error_;
};

}  // namespace tavio::testing
