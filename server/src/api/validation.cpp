#include "api/validation.hpp"

namespace tavio::api {

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string trimmed(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    // Ideographic spaces (U+3000) typed with a Chinese input method count as spaces too.
    constexpr std::string_view ideographic = "\xE3\x80\x80";
    std::string_view inner = text.substr(begin, end - begin);
    while (inner.starts_with(ideographic)) inner.remove_prefix(3);
    while (inner.ends_with(ideographic)) inner.remove_suffix(3);
    return std::string(inner);
}

bool looksLikeEmail(std::string_view text) {
    auto at = text.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    auto local = text.substr(0, at);
    auto domain = text.substr(at + 1);
    auto bad = [](std::string_view part) {
        for (unsigned char c : part) {
            if (c == '@' || c <= ' ') return true;
        }
        return false;
    };
    if (bad(local) || bad(domain)) return false;
    auto dot = domain.rfind('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size();
}

BodyReader::BodyReader(const nlohmann::json& object, std::string prefix) : object_(object), prefix_(std::move(prefix)) {}

std::string BodyReader::field(std::string_view name) const { return prefix_ + std::string(name); }

void BodyReader::problem(std::string_view name, std::string message) {
    problems_.push_back({field(name), std::move(message)});
}

bool BodyReader::has(std::string_view name) const {
    if (!object_.is_object()) return false;
    auto it = object_.find(name);
    return it != object_.end() && !it->is_null();
}

const nlohmann::json* BodyReader::member(std::string_view name, bool required) {
    if (object_.is_object()) {
        auto it = object_.find(name);
        if (it != object_.end() && !it->is_null()) return &*it;
    }
    if (required) problem(name, "Required");
    return nullptr;
}

std::optional<std::string> BodyReader::text(std::string_view name, TextRule rule, bool required) {
    const auto* value = member(name, required);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
        problem(name, "Expected string");
        return std::nullopt;
    }
    std::string text = rule.trim ? trimmed(value->get_ref<const std::string&>()) : value->get<std::string>();
    std::size_t length = characterCount(text);
    if (length == 0 && required) {
        problem(name, "Required");
        return std::nullopt;
    }
    if (length < rule.minLength) {
        problem(name, "Must contain at least " + std::to_string(rule.minLength) + " character(s)");
        return std::nullopt;
    }
    if (length > rule.maxLength) {
        problem(name, "Must contain at most " + std::to_string(rule.maxLength) + " character(s)");
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> BodyReader::email(std::string_view name) {
    auto value = text(name, {.minLength = 3, .maxLength = 254});
    if (!value) return std::nullopt;
    if (!looksLikeEmail(*value)) {
        problem(name, "Invalid email");
        return std::nullopt;
    }
    // Addresses are compared without regard to letter case.
    for (auto& c : *value) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return value;
}

std::optional<std::string> BodyReader::choice(std::string_view name, std::initializer_list<std::string_view> allowed,
                                              bool required) {
    auto value = text(name, {.minLength = 0, .maxLength = 100}, required);
    if (!value) return std::nullopt;
    for (auto option : allowed) {
        if (*value == option) return value;
    }
    std::string expected;
    for (auto option : allowed) {
        if (!expected.empty()) expected += " | ";
        expected += option;
    }
    problem(name, "Invalid enum value. Expected " + expected);
    return std::nullopt;
}

std::optional<std::int64_t> BodyReader::integer(std::string_view name, std::int64_t min, std::int64_t max,
                                                bool required) {
    const auto* value = member(name, required);
    if (!value) return std::nullopt;
    if (!value->is_number_integer()) {
        problem(name, "Expected integer");
        return std::nullopt;
    }
    auto number = value->get<std::int64_t>();
    if (number < min) {
        problem(name, "Number must be greater than or equal to " + std::to_string(min));
        return std::nullopt;
    }
    if (number > max) {
        problem(name, "Number must be less than or equal to " + std::to_string(max));
        return std::nullopt;
    }
    return number;
}

std::optional<bool> BodyReader::boolean(std::string_view name, bool required) {
    const auto* value = member(name, required);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) {
        problem(name, "Expected boolean");
        return std::nullopt;
    }
    return value->get<bool>();
}

void BodyReader::finish() const {
    if (!problems_.empty()) throw ApiError::validation(problems_);
}

}  // namespace tavio::api
