/*
 * Carries the set-up traffic of the benchmarks. Client sends one JSON request at a time through a
 * single libcurl easy handle, puts its origin before each path, adds the bearer token when one is
 * set, and turns transport failures and non-2xx answers into exceptions. signUp chains the
 * verification, registration and sign-in calls, reading the mailed code from a CodeBook the
 * service is given as its outbox. CodeBook keeps one code per address under a mutex, so send and
 * code may be called from different threads. encoded percent-encodes text for query values.
 */
#include "service_client.hpp"

#include <cstdio>
#include <stdexcept>

namespace tavio::bench {

using nlohmann::json;

namespace {
// libcurl write callback: it appends each chunk to the std::string passed as WRITEDATA. Returning
// the full byte count tells libcurl every byte was taken; any other count would abort the
// transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}
}  // namespace

void CodeBook::send(const iam::OutgoingMail& mail) {
    std::lock_guard guard(mutex_);
    // A later mail to the same address replaces the earlier code, so only the newest code per
    // address is kept.
    codes_[mail.email] = mail.code;
}

std::string CodeBook::code(const std::string& email) {
    std::lock_guard guard(mutex_);
    // operator[] answers an empty code for an address never mailed, and adds that address to the
    // map.
    return codes_[email];
}

Client::Client(std::string origin) : origin_(std::move(origin)), curl_(curl_easy_init()) {}

Client::~Client() { curl_easy_cleanup(curl_); }

json Client::call(const std::string& method, const std::string& path, const json& body) {
    std::string url = origin_ + path, text = body.is_null() ? "" : body.dump(), answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (!token.empty()) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    // The reset clears options left by the previous request, such as POSTFIELDS, before this one's
    // are set.
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy POSTFIELDS, so text must stay alive until perform returns. With a null
    // body no fields are set, and only CUSTOMREQUEST gives the method.
    if (!body.is_null()) curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer);
    CURLcode rc = curl_easy_perform(curl_);
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    // The header list must outlive perform, so it is freed only after the answer code is read.
    curl_slist_free_all(headers);
    // status stays 0 when no answer arrived, and rc then fails too. Any code of 300 or more throws
    // with the body attached.
    if (rc != CURLE_OK || status >= 300) {
        throw std::runtime_error(method + " " + path + " failed (" + std::to_string(status) + "): " + answer);
    }
    return answer.empty() ? json() : json::parse(answer);
}

json Client::signUp(CodeBook& codes, const std::string& email) {
    // Clearing first keeps a reused Client from sending an earlier account's token during
    // registration.
    token.clear();
    auto verification = call("POST", "/api/iam/email-verifications", {{"email", email}, {"purpose", "registration"}});
    auto user = call("POST", "/api/iam/users",
                     {{"email", email}, {"verificationId", verification["verificationId"]}, {"code", codes.code(email)},
                      {"password", "bench-password"}});
    token = call("POST", "/api/iam/sessions", {{"email", email}, {"method", "password"}, {"password", "bench-password"}})
        ["token"];
    return user;
}

// Each byte, ASCII or not, becomes three characters: a space becomes "%20". hex[4] holds those
// three plus the terminating NUL.
std::string encoded(const std::string& text) {
    std::string out;
    char hex[4];
    for (unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
    }
    return out;
}

}  // namespace tavio::bench
