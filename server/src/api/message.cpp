/*
 * Converts HTTP method names to and from Method, looks up request headers, and builds the common
 * kinds of Response.
 */
#include "api/message.hpp"

namespace tavio::api {

// Matching is exact and case-sensitive, so "get" or any unlisted verb gives Method::Other.
Method methodFromText(std::string_view text) {
    if (text == "GET") return Method::Get;
    if (text == "HEAD") return Method::Head;
    if (text == "POST") return Method::Post;
    if (text == "PUT") return Method::Put;
    if (text == "PATCH") return Method::Patch;
    if (text == "DELETE") return Method::Delete;
    if (text == "OPTIONS") return Method::Options;
    return Method::Other;
}

// Method::Other falls out of the switch to "OTHER", so an unknown verb is never written back as it
// came.
std::string_view methodText(Method method) {
    switch (method) {
        case Method::Get: return "GET";
        case Method::Head: return "HEAD";
        case Method::Post: return "POST";
        case Method::Put: return "PUT";
        case Method::Patch: return "PATCH";
        case Method::Delete: return "DELETE";
        case Method::Options: return "OPTIONS";
        case Method::Other: break;
    }
    return "OTHER";
}

// Linear scan returning the first header with exactly this name; a name not given in lower case
// never matches.
std::string_view Request::header(std::string_view lowerName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerName) return value;
    }
    return {};
}

Response Response::json(int status, std::string body) {
    Response r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    r.body = std::move(body);
    return r;
}

// A 204 carries neither a body nor a content type.
Response Response::noContent() {
    Response r;
    r.status = 204;
    return r;
}

Response Response::text(int status, std::string contentType, std::string body) {
    Response r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

}  // namespace tavio::api
