#pragma once
// Requests for the application's own URI scheme and their answers, as the web view
// hands them over. No window-kit types: the bridge answers them without a display.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tavio::platform {

struct SchemeRequest {
    std::string method;                         // "GET", "POST", ...
    std::string path;                           // as requested, e.g. "/assets/app.js"
    std::map<std::string, std::string> headers;  // names in lower case
    std::vector<std::uint8_t> body;
};

struct SchemeResponse {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    // The body: either bytes owned by the answer or a view of data that lives as long
    // as the program (the embedded assets).
    std::vector<std::uint8_t> ownedBody;
    std::span<const std::uint8_t> staticBody;

    std::span<const std::uint8_t> body() const {
        return ownedBody.empty() ? staticBody : std::span<const std::uint8_t>(ownedBody);
    }
};

// Answers one request exactly once, from any thread.
using SchemeResponder = std::function<void(SchemeResponse)>;

}  // namespace tavio::platform
