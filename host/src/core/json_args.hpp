#pragma once
// Reading the members of a JSON object that crossed a boundary. A missing or wrongly
// typed member fails with a sentence that names it, so the caller can tell what to fix.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace tavio::core {

// Reads members of one object; `prefix` names the object in messages ("candidates[2]").
class JsonFields {
public:
    JsonFields(const nlohmann::json& object, std::string prefix = {});

    // The object itself must be a JSON object (or null when `nullIsEmpty`).
    static Result<JsonFields> of(const nlohmann::json& value, std::string name, bool nullIsEmpty = false);

    Result<std::string> text(std::string_view key) const;
    // Absent or null yield none.
    Result<std::optional<std::string>> optionalText(std::string_view key) const;
    Result<bool> boolean(std::string_view key) const;
    // A whole number in [min, max].
    Result<std::int64_t> integer(std::string_view key, std::int64_t min, std::int64_t max) const;
    Result<std::uint64_t> count(std::string_view key) const;
    Result<std::optional<std::int64_t>> optionalInteger(std::string_view key) const;
    Result<const nlohmann::json*> array(std::string_view key) const;
    Result<std::vector<std::string>> textList(std::string_view key) const;

    // The name of a member in messages.
    std::string label(std::string_view key) const;

private:
    const nlohmann::json* find(std::string_view key) const;
    Error missing(std::string_view key) const;
    Error wrongType(std::string_view key, std::string_view expected) const;
    Result<std::string> withoutNul(std::string_view key, std::string value) const;

    const nlohmann::json* object_;
    std::string prefix_;
};

// Compact JSON text; bytes that are not UTF-8 are replaced rather than failing.
std::string dumpJson(const nlohmann::ordered_json& value);

}  // namespace tavio::core
