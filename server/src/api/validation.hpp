#pragma once
// Reading a JSON body at the boundary: each reader records what is wrong with its member
// and finish() answers every problem at once as one VALIDATION_FAILED failure. Problem
// texts are worded so the client can classify them ("Required", "at least", "Invalid").

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_error.hpp"

namespace tavio::api {

struct TextRule {
    std::size_t minLength = 0;     // in characters (code points), after trimming when trim is set
    std::size_t maxLength = 1000;  // in characters
    bool trim = true;
};

class BodyReader {
public:
    // `prefix` is put before every field name ("candidates.3.").
    explicit BodyReader(const nlohmann::json& object, std::string prefix = "");

    bool has(std::string_view name) const;
    std::optional<std::string> text(std::string_view name, TextRule rule = {}, bool required = true);
    std::optional<std::string> optionalText(std::string_view name, TextRule rule = {}) {
        return text(name, rule, false);
    }
    std::optional<std::string> email(std::string_view name);
    std::optional<std::string> choice(std::string_view name, std::initializer_list<std::string_view> allowed,
                                      bool required = true);
    std::optional<std::int64_t> integer(std::string_view name, std::int64_t min, std::int64_t max,
                                        bool required = true);
    std::optional<bool> boolean(std::string_view name, bool required = true);

    void problem(std::string_view name, std::string message);
    bool ok() const { return problems_.empty(); }
    // Throws VALIDATION_FAILED when any reader found a problem.
    void finish() const;

private:
    const nlohmann::json* member(std::string_view name, bool required);
    std::string field(std::string_view name) const;

    const nlohmann::json& object_;
    std::string prefix_;
    std::vector<FieldProblem> problems_;
};

// Number of Unicode code points in UTF-8 text.
std::size_t characterCount(std::string_view text);
std::string trimmed(std::string_view text);
// The sign-in screen's e-mail shape: no spaces or "@" around one "@", a "." in the domain.
bool looksLikeEmail(std::string_view text);

}  // namespace tavio::api
