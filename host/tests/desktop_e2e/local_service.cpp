/*
 * Runs the server program as a child process on a loopback port, with its console written to a
 * file, and talks to it over HTTP. The constructor spawns it and waits for its listening line.
 * waitFor polls the console file with a regex and also notices when the child has ended. call
 * sends one JSON request with libcurl, and registerAndSignIn chains a code request, a code read
 * from the console, registration and sign-in. A pid_ of -1 marks a child that never started or has
 * ended, and the destructor then does nothing.
 */
#include "local_service.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// Passed to posix_spawn so the child inherits this process's environment, including any variables
// the tests set before starting it.
extern char** environ;

namespace tavio::testing {

namespace {

// libcurl write callback that appends each chunk to the std::string given as WRITEDATA; returning
// the full byte count tells libcurl the chunk was taken.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

LocalService::LocalService(const std::string& program, unsigned port, const std::filesystem::path& dataDir)
    : port_(port), consoleFile_(dataDir / "console.txt") {
    std::filesystem::create_directories(dataDir / "data");
    const std::string portText = std::to_string(port);
    const std::string dataText = (dataDir / "data").string();
    const char* argv[] = {program.c_str(), "--host", "127.0.0.1", "--port", portText.c_str(),
                          "--data-dir", dataText.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the truncated console file, and the next line points standard error
    // at the same descriptor, so waitFor sees both streams in one file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, consoleFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // posix_spawn, unlike posix_spawnp, does no PATH search, so `program` must be a usable path.
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        pid_ = -1;
        error_ = "tavio-server could not be started: " + program;
        return;
    }
    std::string text;
    // Searches the console from offset 0 for up to 30 s; if the child exits first, waitFor returns
    // early and its output so far goes into the error.
    if (!waitFor(std::regex("正在监听 http://127\\.0\\.0\\.1:" + portText), 0, 30, text)) {
        error_ = "tavio-server did not come up on port " + portText + " (is something else listening there?):\n" + text;
    }
}

LocalService::~LocalService() {
    // SIGTERM first, then up to 100 polls 50 ms apart, about 5 s. A child still running after that
    // is killed and reaped with a blocking wait.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
}

std::string LocalService::console() const {
    std::ifstream in(consoleFile_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::smatch> LocalService::waitFor(const std::regex& pattern, std::size_t from, int seconds,
                                                 std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        text = console();
        std::smatch match;
        // `from` is a byte offset into the console, so only later output can match; a console
        // shorter than `from` is not searched.
        if (from <= text.size() && std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cend(),
                                                     match, pattern)) {
            return match;
        }
        int status = 0;
        // WNOHANG returns the pid only once the child has ended, and this call also reaps it.
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;  // it ended: nothing more will be printed
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

LocalService::Answer LocalService::call(const std::string& method, const std::string& path, const nlohmann::json* body,
                                        const std::string& token) const {
    CURL* curl = curl_easy_init();
    std::string received;
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    // The dumped body must outlive curl_easy_perform, because CURLOPT_POSTFIELDS keeps only the
    // pointer.
    const std::string text = body ? body->dump() : std::string();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Accept: application/json");
    if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(text.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    Answer answer;
    // On a transport failure the Answer is returned as default-constructed.
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        // Parsing does not throw; a body that is not JSON is kept as a JSON string of the raw
        // text.
        answer.body = nlohmann::json::parse(received, nullptr, false);
        if (answer.body.is_discarded()) answer.body = received;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return answer;
}

std::string LocalService::registerAndSignIn(const std::string& email, const std::string& password) {
    // The console size is taken before the request, so the code search below ignores codes printed
    // earlier.
    const std::size_t from = console().size();
    const nlohmann::json request = {{"email", email}, {"purpose", "registration"}};
    const auto verification = call("POST", "/api/iam/email-verifications", &request);
    if (verification.status >= 300 || !verification.body.is_object()) {
        error_ = "code request failed: " + verification.body.dump();
        return {};
    }
    std::string text;
    const auto code = waitFor(std::regex("\\[注册验证码\\] " + std::regex_replace(email, std::regex("[.+]"), "\\$&") +
                                         ": ([^\\s（]+)"),
                              from, 10, text);
    if (!code) {
        error_ = "no registration code on the console:\n" + text;
        return {};
    }
    const nlohmann::json user = {{"email", email},
                                 {"verificationId", verification.body.value("verificationId", "")},
                                 {"code", (*code)[1].str()},
                                 {"password", password}};
    const auto created = call("POST", "/api/iam/users", &user);
    if (created.status >= 300) {
        error_ = "registration failed: " + created.body.dump();
        return {};
    }
    const nlohmann::json login = {{"email", email}, {"method", "password"}, {"password", password}};
    const auto session = call("POST", "/api/iam/sessions", &login);
    // An empty string means failure, with error_ describing the step that failed.
    if (!session.body.is_object() || !session.body.contains("token")) {
        error_ = "sign-in failed: " + session.body.dump();
        return {};
    }
    return session.body["token"].get<std::string>();
}

}  // namespace tavio::testing
