/*
 * Builds ApiError values. The constructor fixes the status, code and message, and the with*
 * setters add optional members, each returning the same object so calls can be chained. body()
 * assembles the JSON the client reads from these pieces. The static factories each pin one HTTP
 * status and code.
 */
#include "api/api_error.hpp"

namespace tavio::api {

// what() reports the code, not the message.
ApiError::ApiError(int status, std::string code, std::string message)
    : std::runtime_error(code), status_(status), code_(std::move(code)), message_(std::move(message)) {}

ApiError& ApiError::withType(std::string type) {
    type_ = std::move(type);
    return *this;
}

ApiError& ApiError::withField(std::string field) {
    field_ = std::move(field);
    return *this;
}

ApiError& ApiError::withExtra(const std::string& member, nlohmann::json value) {
    extra_[member] = std::move(value);
    return *this;
}

// Extras are written last, so an extra named "message", "code", "type" or "field" replaces that
// member.
nlohmann::json ApiError::body() const {
    nlohmann::json body = {{"message", message_}, {"code", code_}};
    if (type_) body["type"] = *type_;
    if (field_) body["field"] = *field_;
    for (const auto& [member, value] : extra_.items()) body[member] = value;
    return body;
}

// The field is the first problem's field, and details lists every problem in order. For example,
// problems for "name" and "items.0" give field "name" and two details. An empty list gives no
// field and details [].
ApiError ApiError::validation(std::vector<FieldProblem> problems) {
    ApiError error(400, "VALIDATION_FAILED", "输入内容有误");
    error.withType("validation");
    nlohmann::json items = nlohmann::json::array();
    for (auto& p : problems) items.push_back({{"field", p.field}, {"message", p.message}});
    if (!problems.empty()) error.withField(problems.front().field);
    error.withExtra("details", std::move(items));
    return error;
}

ApiError ApiError::badRequest(std::string message) { return ApiError(400, "BAD_REQUEST", std::move(message)); }
ApiError ApiError::unauthorized(std::string message) {
    return ApiError(401, "UNAUTHORIZED", std::move(message));
}
ApiError ApiError::forbidden(std::string message) { return ApiError(403, "FORBIDDEN", std::move(message)); }
ApiError ApiError::notFound(std::string message) { return ApiError(404, "NOT_FOUND", std::move(message)); }
// The caller picks the code. staleVersion below is the fixed 409 case, with type "conflict".
ApiError ApiError::conflict(std::string code, std::string message) {
    return ApiError(409, std::move(code), std::move(message));
}
ApiError ApiError::staleVersion() {
    return ApiError(409, "VERSION_CONFLICT", "内容已在别处修改，请刷新后重试").withType("conflict");
}
ApiError ApiError::tooMany(std::string message) { return ApiError(429, "RATE_LIMITED", std::move(message)); }

}  // namespace tavio::api
