#pragma once
// A small blocking HTTP client for the tests (libcurl), one connection kept alive.

#include <map>
#include <string>
#include <vector>

namespace tavio::testing {

struct HttpAnswer {
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
};

class HttpClient {
public:
    explicit HttpClient(std::string origin);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpAnswer send(const std::string& method, const std::string& path,
                    const std::vector<std::string>& headers = {}, const std::string* body = nullptr);

private:
    std::string origin_;
    void* curl_;
};

}  // namespace tavio::testing
