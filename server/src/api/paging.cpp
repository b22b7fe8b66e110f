#include "api/paging.hpp"

#include <charconv>
#include <optional>
#include <string>

#include "api/api_error.hpp"

namespace tavio::api {

namespace {
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

Page readPage(const Call& call, std::int64_t defaultSize) {
    Page page;
    page.pageSize = defaultSize;
    std::vector<FieldProblem> problems;
    if (auto text = call.query("current")) {
        auto value = wholeNumber(*text);
        if (!value) problems.push_back({"current", "Expected integer"});
        else if (*value < 1) problems.push_back({"current", "Number must be greater than or equal to 1"});
        else if (*value > 1'000'000) problems.push_back({"current", "Number must be less than or equal to 1000000"});
        else page.current = *value;
    }
    if (auto text = call.query("pageSize")) {
        auto value = wholeNumber(*text);
        if (!value) problems.push_back({"pageSize", "Expected integer"});
        else if (*value < 1) problems.push_back({"pageSize", "Number must be greater than or equal to 1"});
        else if (*value > kMaxPageSize)
            problems.push_back({"pageSize", "Number must be less than or equal to " + std::to_string(kMaxPageSize)});
        else page.pageSize = *value;
    }
    if (!problems.empty()) throw ApiError::validation(std::move(problems));
    return page;
}

}  // namespace tavio::api
