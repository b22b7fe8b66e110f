#pragma once
// The one failure of every operation. Handlers throw it; the router turns it into the
// answer body the client reads: `message` (a Chinese sentence), `code`, and optionally
// `type`, `field` and `details` (for VALIDATION_FAILED the list of offending inputs).

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavio::api {

struct FieldProblem {
    std::string field;    // path of the input, members and list positions joined by "."
    std::string message;  // the Chinese sentence, naming the field ("「名称」不能为空")
};

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string code, std::string message);

    int status() const { return status_; }
    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }

    ApiError& withType(std::string type);
    ApiError& withField(std::string field);
    ApiError& withExtra(const std::string& member, nlohmann::json value);

    nlohmann::json body() const;

    static ApiError validation(std::vector<FieldProblem> problems);
    static ApiError badRequest(std::string message);
    static ApiError unauthorized(std::string message = "登录已过期，请重新登录");
    static ApiError forbidden(std::string message = "没有权限执行此操作");
    static ApiError notFound(std::string message = "请求的资源不存在");
    static ApiError conflict(std::string code, std::string message);
    static ApiError staleVersion();
    static ApiError tooMany(std::string message = "请求过于频繁，请稍后再试");

private:
    int status_;
    std::string code_;
    std::string message_;
    std::optional<std::string> type_;
    std::optional<std::string> field_;
    nlohmann::json extra_ = nlohmann::json::object();
};

}  // namespace tavio::api
