#pragma once
// Set-up calls of the service benchmarks: one keep-alive connection that speaks JSON, and
// accounts registered through the code the service "mails".

#include <curl/curl.h>

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

#include "iam/outbox.hpp"

namespace tavio::bench {

// Keeps the codes the service would have mailed, by address.
class CodeBook : public iam::Outbox {
public:
    void send(const iam::OutgoingMail& mail) override;
    std::string code(const std::string& email);

private:
    std::mutex mutex_;
    std::map<std::string, std::string> codes_;
};

class Client {
public:
    explicit Client(std::string origin);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sent as a bearer token when not empty.
    std::string token;

    // Throws on a transport failure or an answer outside 2xx.
    nlohmann::json call(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr);

    // Registers the address through its mailed code, signs in and keeps the token; answers
    // the new user.
    nlohmann::json signUp(CodeBook& codes, const std::string& email);

private:
    std::string origin_;
    CURL* curl_;
};

// Percent-encodes every byte, for query values.
std::string encoded(const std::string& text);

}  // namespace tavio::bench
