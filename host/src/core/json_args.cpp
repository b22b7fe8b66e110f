#include "core/json_args.hpp"

#include <limits>

namespace tavio::core {

JsonFields::JsonFields(const nlohmann::json& object, std::string prefix)
    : object_(&object), prefix_(std::move(prefix)) {}

Result<JsonFields> JsonFields::of(const nlohmann::json& value, std::string name, bool nullIsEmpty) {
    static const nlohmann::json kEmpty = nlohmann::json::object();
    if (value.is_object()) return JsonFields(value, std::move(name));
    if (value.is_null() && nullIsEmpty) return JsonFields(kEmpty, std::move(name));
    if (name.empty()) return fail("命令参数应为 JSON 对象");
    return fail("参数 " + name + " 的类型不对，应为对象");
}

std::string JsonFields::label(std::string_view key) const {
    return prefix_.empty() ? std::string(key) : prefix_ + "." + std::string(key);
}

const nlohmann::json* JsonFields::find(std::string_view key) const {
    const auto it = object_->find(key);
    return it == object_->end() ? nullptr : &*it;
}

Error JsonFields::missing(std::string_view key) const {
    return Error{"缺少参数 " + label(key)};
}

Error JsonFields::wrongType(std::string_view key, std::string_view expected) const {
    return Error{"参数 " + label(key) + " 的类型不对，应为" + std::string(expected)};
}

// No path, name or text of a command holds NUL: the system would cut it there and act
// on a shorter name than the one shown.
Result<std::string> JsonFields::withoutNul(std::string_view key, std::string value) const {
    if (value.find('\0') != std::string::npos) return fail("参数 " + label(key) + " 不能包含空字符");
    return value;
}

Result<std::string> JsonFields::text(std::string_view key) const {
    const auto* value = find(key);
    if (value == nullptr) return missing(key);
    if (!value->is_string()) return wrongType(key, "文本");
    return withoutNul(key, value->get<std::string>());
}

Result<std::optional<std::string>> JsonFields::optionalText(std::string_view key) const {
    const auto* value = find(key);
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) return wrongType(key, "文本或 null");
    auto text = withoutNul(key, value->get<std::string>());
    if (!text) return text.error();
    return std::optional<std::string>(std::move(*text));
}

Result<bool> JsonFields::boolean(std::string_view key) const {
    const auto* value = find(key);
    if (value == nullptr) return missing(key);
    if (!value->is_boolean()) return wrongType(key, "布尔值");
    return value->get<bool>();
}

Result<std::int64_t> JsonFields::integer(std::string_view key, std::int64_t min, std::int64_t max) const {
    const auto* value = find(key);
    if (value == nullptr) return missing(key);
    const std::string range = "整数（" + std::to_string(min) + "–" + std::to_string(max) + "）";
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(max)) return wrongType(key, range);
        return static_cast<std::int64_t>(n);
    }
    if (!value->is_number_integer()) return wrongType(key, range);
    const auto n = value->get<std::int64_t>();
    if (n < min || n > max) return wrongType(key, range);
    return n;
}

Result<std::uint64_t> JsonFields::count(std::string_view key) const {
    const auto* value = find(key);
    if (value == nullptr) return missing(key);
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value->get<std::int64_t>());
    }
    return wrongType(key, "非负整数");
}

Result<std::optional<std::int64_t>> JsonFields::optionalInteger(std::string_view key) const {
    const auto* value = find(key);
    if (value == nullptr || value->is_null()) return std::optional<std::int64_t>{};
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::optional<std::int64_t>(static_cast<std::int64_t>(value->get<std::uint64_t>()));
    }
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        return std::optional<std::int64_t>(value->get<std::int64_t>());
    }
    return wrongType(key, "整数或 null");
}

Result<const nlohmann::json*> JsonFields::array(std::string_view key) const {
    const auto* value = find(key);
    if (value == nullptr) return missing(key);
    if (!value->is_array()) return wrongType(key, "列表");
    return value;
}

Result<std::vector<std::string>> JsonFields::textList(std::string_view key) const {
    auto list = array(key);
    if (!list) return list.error();
    std::vector<std::string> texts;
    texts.reserve((*list)->size());
    for (std::size_t i = 0; i < (*list)->size(); ++i) {
        const auto& item = (**list)[i];
        if (!item.is_string()) {
            return Error{"参数 " + label(key) + "[" + std::to_string(i) + "] 的类型不对，应为文本"};
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

std::string dumpJson(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tavio::core
