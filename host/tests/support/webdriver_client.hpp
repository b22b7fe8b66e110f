#pragma once
// A minimal W3C WebDriver client for WebKitWebDriver: start the driver, open a session on
// a program, run scripts in its page, take a screenshot.

#include <sys/types.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavio::testing {

class WebDriverSession {
public:
    // Starts WebKitWebDriver and a session that launches `program` with `args`.
    WebDriverSession(const std::string& program, const std::vector<std::string>& args);
    ~WebDriverSession();

    bool ok() const { return !sessionId_.empty(); }
    pid_t driverPid() const { return driver_; }
    void navigate(const std::string& url);
    const std::string& error() const { return error_; }

    // Runs an async script (the last argument is the completion callback) and returns its value.
    nlohmann::json executeAsync(const std::string& script);
    nlohmann::json execute(const std::string& script);
    std::string title();
    void setWindowSize(int width, int height);
    std::string url();
    // PNG bytes of the window's content.
    std::string screenshotPng();

private:
    nlohmann::json request(const std::string& method, const std::string& path, const nlohmann::json* body);

    pid_t driver_ = -1;
    int port_ = 0;
    std::string sessionId_;
    std::string error_;
};

}  // namespace tavio::testing
