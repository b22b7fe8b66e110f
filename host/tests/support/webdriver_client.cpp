/*
 * Drives a WebKitWebDriver child process over its local HTTP interface, using the W3C WebDriver
 * protocol. The constructor spawns the driver on the port from closedPort and polls /status until
 * the driver reports ready. It then opens a session whose capabilities name the program and its
 * arguments, and the destructor deletes that session and stops the driver. Every command goes
 * through request, which returns the parsed JSON reply, or an object with an "error" member on a
 * transport or parse failure. The session commands build their paths from sessionId_, so they
 * expect ok() to be true.
 */
#include "webdriver_client.hpp"

#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/digest.hpp"
#include "loopback_http_server.hpp"

extern char** environ;

namespace tavio::testing {

namespace {

// libcurl write callback: appends each chunk to the std::string given as user data; returning the
// full size tells libcurl that all of it was taken.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

// Uses a fresh handle for each call, so nothing carries over between commands. `text` must outlive
// curl_easy_perform because CURLOPT_POSTFIELDS does not copy the body. Without a body the method
// string alone selects GET or DELETE.
nlohmann::json WebDriverSession::request(const std::string& method, const std::string& path, const nlohmann::json* body) {
    CURL* curl = curl_easy_init();
    std::string answer;
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    const std::string text = body ? body->dump() : std::string();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(text.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) return {{"error", curl_easy_strerror(code)}};
    // Parses without exceptions, so a reply that is not JSON is passed back whole under "error".
    auto parsed = nlohmann::json::parse(answer, nullptr, false);
    if (parsed.is_discarded()) return {{"error", answer}};
    return parsed;
}

WebDriverSession::WebDriverSession(const std::string& program, const std::vector<std::string>& args) {
    port_ = closedPort();
    const std::string portArg = "--port=" + std::to_string(port_);
    char* argv[] = {const_cast<char*>("WebKitWebDriver"), const_cast<char*>(portArg.c_str()), nullptr};
    if (posix_spawnp(&driver_, "WebKitWebDriver", nullptr, nullptr, argv, environ) != 0) {
        driver_ = -1;
        error_ = "WebKitWebDriver could not be started (package webkit2gtk-driver)";
        return;
    }
    // Polls up to 100 times, 50 ms apart (about 5 s plus request time); if the driver is never
    // ready, the session request below fails and its reply ends up in error_.
    for (int i = 0; i < 100; ++i) {
        auto status = request("GET", "/status", nullptr);
        if (status.contains("value") && status["value"].value("ready", false)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    nlohmann::json capabilities = {
        {"capabilities",
         {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", program}, {"args", args}}}}}}}};
    auto created = request("POST", "/session", &capabilities);
    // ok() tests only this id; any other reply is kept as JSON text for error().
    if (created.contains("value") && created["value"].contains("sessionId")) {
        sessionId_ = created["value"]["sessionId"].get<std::string>();
    } else {
        error_ = created.dump();
    }
}

WebDriverSession::~WebDriverSession() {
    // The session is deleted while the driver can still answer; only then is the driver signalled
    // and reaped.
    if (!sessionId_.empty()) request("DELETE", "/session/" + sessionId_, nullptr);
    if (driver_ > 0) {
        ::kill(driver_, SIGTERM);
        int status = 0;
        ::waitpid(driver_, &status, 0);
    }
}

nlohmann::json WebDriverSession::executeAsync(const std::string& script) {
    nlohmann::json body = {{"script", script}, {"args", nlohmann::json::array()}};
    auto answer = request("POST", "/session/" + sessionId_ + "/execute/async", &body);
    // A W3C error reply also sits under "value", so script results and driver errors come back the
    // same way.
    return answer.contains("value") ? answer["value"] : answer;
}

nlohmann::json WebDriverSession::execute(const std::string& script) {
    nlohmann::json body = {{"script", script}, {"args", nlohmann::json::array()}};
    auto answer = request("POST", "/session/" + sessionId_ + "/execute/sync", &body);
    return answer.contains("value") ? answer["value"] : answer;
}

std::string WebDriverSession::title() {
    auto answer = request("GET", "/session/" + sessionId_ + "/title", nullptr);
    return answer.value("value", "");
}

void WebDriverSession::navigate(const std::string& url) {
    nlohmann::json body = {{"url", url}};
    request("POST", "/session/" + sessionId_ + "/url", &body);
}

void WebDriverSession::setWindowSize(int width, int height) {
    nlohmann::json body = {{"width", width}, {"height", height}};
    request("POST", "/session/" + sessionId_ + "/window/rect", &body);
}

std::string WebDriverSession::url() {
    auto answer = request("GET", "/session/" + sessionId_ + "/url", nullptr);
    return answer.value("value", "");
}

std::string WebDriverSession::screenshotPng() {
    auto answer = request("GET", "/session/" + sessionId_ + "/screenshot", nullptr);
    // A missing value or a failed base64 decode both yield an empty string.
    if (!answer.contains("value") || !answer["value"].is_string()) return "";
    auto bytes = core::base64Decode(answer["value"].get<std::string>());
    return bytes ? *bytes : "";
}

}  // namespace tavio::testing
