/*
 * Validates an event's payload against the property schema of its event type and gathers every
 * problem instead of stopping at the first. Each payload member is checked for being known, then
 * for type, minimum, length, date format and allowed values; afterwards each required member is
 * checked for presence. Problems carry the field path and a message that uses the property's title
 * where one is given.
 */
#include "procedure/payload_check.hpp"

#include "dates/calendar.hpp"

namespace tavio::procedure {

using nlohmann::json;

namespace {
std::string labelOf(const std::string& key, const json& property) {
    return property.contains("title") && property["title"].is_string() ? property["title"].get<std::string>() : key;
}

// "2026-03-05" or "2026-03-05T09:30" (seconds and a zone allowed) on a day that exists.
bool isDateTime(const std::string& text) {
    // The first ten characters must form a valid date; anything beyond position 16, such as
    // seconds or a zone, is not examined. Example: "2026-03-05T09:30" gives hour 9 and minute 30
    // and passes, while "2026-03-05T24:00" fails.
    if (!dates::parseDate(text.substr(0, 10))) return false;
    if (text.size() == 10) return true;
    if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ') || text[13] != ':') return false;
    auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (!digit(11) || !digit(12) || !digit(14) || !digit(15)) return false;
    int hour = (text[11] - '0') * 10 + (text[12] - '0'), minute = (text[14] - '0') * 10 + (text[15] - '0');
    return hour < 24 && minute < 60;
}

// A property without a type is treated as a string. The minimum applies only to numbers; the
// length, format and enum checks are reached only by strings, so a non-string value that passes
// its type check is accepted without consulting enum.
std::optional<std::string> problemOf(const json& property, const json& value, const std::string& label) {
    auto type = property.value("type", "string");
    if (type == "boolean") {
        if (!value.is_boolean()) return "「" + label + "」应为是或否";
    } else if (type == "integer") {
        if (!value.is_number_integer()) return "「" + label + "」应为整数";
    } else if (type == "number") {
        if (!value.is_number()) return "「" + label + "」应为数字";
    } else if (!value.is_string()) {
        return "「" + label + "」应为文字";
    }
    if (value.is_number() && property.contains("minimum") && value.get<double>() < property["minimum"].get<double>()) {
        return "「" + label + "」不能小于 " + property["minimum"].dump();
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() > 2000) return "「" + label + "」太长";
    auto format = property.value("format", "");
    if (format == "date" && !dates::parseDate(text)) return "「" + label + "」不是有效日期（1900—2100 年的 YYYY-MM-DD）";
    if (format == "date-time" && !isDateTime(text)) return "「" + label + "」不是有效日期时间";
    if (property.contains("enum")) {
        for (const auto& option : property["enum"]) {
            if (option == value) return std::nullopt;
        }
        return "「" + label + "」不是可选的值";
    }
    return std::nullopt;
}
}  // namespace

std::vector<api::FieldProblem> checkPayload(const json& schema, const json& payload) {
    std::vector<api::FieldProblem> problems;
    if (!payload.is_object()) return {{"payload", "事件内容应为对象"}};
    auto properties = schema.value("properties", json::object());
    for (const auto& [key, value] : payload.items()) {
        if (!properties.contains(key)) {
            problems.push_back({"payload." + key, "该事件类型没有「" + key + "」这一项"});
            continue;
        }
        // A null value passes here; a required member is still caught below when it is null.
        if (value.is_null()) continue;
        if (auto problem = problemOf(properties[key], value, labelOf(key, properties[key]))) {
            problems.push_back({"payload." + key, *problem});
        }
    }
    for (const auto& key : schema.value("required", json::array())) {
        auto name = key.get<std::string>();
        // A required member counts as missing when absent, null or the empty string; its label
        // falls back to the key when the schema has no such property.
        if (!payload.contains(name) || payload[name].is_null() || payload[name] == "") {
            problems.push_back({"payload." + name, "请填写「" + labelOf(name, properties.value(name, json::object())) + "」"});
        }
    }
    return problems;
}

}  // namespace tavio::procedure
