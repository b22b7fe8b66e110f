#include "calculators/input_schema.hpp"

#include <cmath>
#include <cstdio>

namespace tavio::calculators {

using nlohmann::json;
using nlohmann::ordered_json;

std::string bracketed(const std::string& label) { return "「" + label + "」"; }

namespace {

// Numbers in messages: whole numbers without a decimal point, others as typed.
std::string numberText(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

ordered_json scalarSchema(const Scalar& field) {
    ordered_json schema;
    switch (field.type) {
        case ScalarType::Money:
        case ScalarType::Number:
            schema["type"] = "number";
            break;
        case ScalarType::Integer:
            schema["type"] = "integer";
            break;
        case ScalarType::Date:
            schema["type"] = "string";
            schema["format"] = "date";
            break;
    }
    schema["description"] = field.label;
    if (field.type != ScalarType::Date) {
        schema[field.minExclusive ? "exclusiveMinimum" : "minimum"] = field.min;
        schema["maximum"] = field.max;
    }
    if (field.defaultValue) schema["default"] = *field.defaultValue;
    return schema;
}

ordered_json objectSchema(const std::vector<Scalar>& fields, const std::string& kind = "") {
    ordered_json schema = {{"type", "object"}};
    ordered_json properties = ordered_json::object();
    ordered_json required = ordered_json::array();
    if (!kind.empty()) {
        properties["kind"] = {{"const", kind}};
        required.push_back("kind");
    }
    for (const auto& field : fields) {
        properties[field.key] = scalarSchema(field);
        if (field.required) required.push_back(field.key);
    }
    schema["properties"] = std::move(properties);
    schema["required"] = std::move(required);
    return schema;
}

void describe(ordered_json& schema, const std::string& label) {
    if (!label.empty()) schema["description"] = label;
}

// Checks the inputs, collecting problems; paths and labels carry their parents.
class Checker {
public:
    std::vector<Problem> problems;

    void scalar(const Scalar& field, const json* value, const std::string& path, const std::string& label) {
        if (value == nullptr || value->is_null()) {
            if (field.required) add(path, "请填写" + bracketed(label));
            return;
        }
        if (field.type == ScalarType::Date) {
            if (!value->is_string() || !dates::parseDate(value->get_ref<const std::string&>(), dates::kSince1900)) {
                add(path, bracketed(label) + "须为 YYYY-MM-DD 格式的有效日期");
            }
            return;
        }
        if (!value->is_number()) {
            add(path, bracketed(label) + "须为数字");
            return;
        }
        double number = value->get<double>();
        if (!std::isfinite(number)) {
            add(path, bracketed(label) + "须为数字");
            return;
        }
        if (field.type == ScalarType::Integer && number != std::floor(number)) {
            add(path, bracketed(label) + "须为整数");
            return;
        }
        if (field.minExclusive ? number <= field.min : number < field.min) {
            bool positive = field.minExclusive && field.min == 0;
            add(path, bracketed(label) + (positive ? "须大于 0" : "不能小于 " + numberText(field.min)));
        } else if (number > field.max) {
            add(path, bracketed(label) + "不能大于 " + numberText(field.max));
        }
    }

    void scalars(const std::vector<Scalar>& fields, const json& object, const std::string& path,
                 const std::string& labelPrefix) {
        for (const auto& field : fields) {
            auto it = object.find(field.key);
            scalar(field, it == object.end() ? nullptr : &*it, path + "." + field.key, labelPrefix + field.label);
        }
    }

    void group(const Group& field, const json* value, const std::string& path) {
        if (value == nullptr || value->is_null()) {
            if (field.required) add(path, "请填写" + bracketed(field.label));
            return;
        }
        if (!value->is_object()) return add(path, bracketed(field.label) + "须为一组输入");
        scalars(field.fields, *value, path, field.label + " · ");
    }

    void variant(const Variant& field, const json* value, const std::string& path) {
        if (value == nullptr || value->is_null()) {
            if (field.required) add(path, "请填写" + bracketed(field.label));
            return;
        }
        const VariantOption* chosen = nullptr;
        if (value->is_object()) {
            auto kind = value->find("kind");
            for (const auto& option : field.options) {
                if (kind != value->end() && kind->is_string() && *kind == option.kind) chosen = &option;
            }
        }
        if (chosen == nullptr) {
            std::string names;
            for (const auto& option : field.options) names += (names.empty() ? "" : "或") + bracketed(option.label);
            return add(path + ".kind", bracketed(field.label) + "须选择" + names);
        }
        scalars(chosen->fields, *value, path, "");
    }

    void list(const List& field, const json* value, const std::string& path) {
        bool absent = value == nullptr || value->is_null();
        if (!absent && !value->is_array()) return add(path, bracketed(field.label) + "须为列表");
        if (absent || value->empty()) {
            if (field.required) add(path, "请至少添加一项" + bracketed(field.label));
            return;
        }
        if (value->size() > field.maxItems) {
            return add(path, bracketed(field.label) + "最多 " + std::to_string(field.maxItems) + " 项");
        }
        for (std::size_t i = 0; i < value->size(); ++i) {
            const json& item = (*value)[i];
            std::string itemPath = path + "." + std::to_string(i);
            std::string itemLabel = field.label + " " + std::to_string(i + 1);
            if (!item.is_object()) {
                add(itemPath, bracketed(itemLabel) + "须为一组输入");
                continue;
            }
            scalars(field.fields, item, itemPath, itemLabel + " · ");
        }
    }

private:
    void add(std::string path, std::string sentence) {
        problems.push_back({std::move(path), std::move(sentence)});
    }
};

}  // namespace

ordered_json InputSchema::toJson() const {
    ordered_json described = ordered_json::object();
    ordered_json required = ordered_json::array();
    for (const auto& property : properties) {
        std::visit(
            [&](const auto& field) {
                using T = std::decay_t<decltype(field)>;
                ordered_json schema;
                if constexpr (std::is_same_v<T, Scalar>) {
                    schema = scalarSchema(field);
                } else if constexpr (std::is_same_v<T, Group>) {
                    schema = objectSchema(field.fields);
                    describe(schema, field.label);
                } else if constexpr (std::is_same_v<T, Variant>) {
                    describe(schema, field.label);
                    schema["oneOf"] = ordered_json::array();
                    for (const auto& option : field.options) {
                        auto optionSchema = objectSchema(option.fields, option.kind);
                        optionSchema["title"] = option.label;
                        schema["oneOf"].push_back(std::move(optionSchema));
                    }
                } else {
                    schema = {{"type", "array"}};
                    describe(schema, field.label);
                    schema["items"] = objectSchema(field.fields);
                    schema["maxItems"] = field.maxItems;
                }
                described[field.key] = std::move(schema);
                if (field.required) required.push_back(field.key);
            },
            property);
    }
    return {{"type", "object"}, {"properties", std::move(described)}, {"required", std::move(required)}};
}

std::vector<Problem> InputSchema::check(const json& inputs) const {
    Checker checker;
    if (!inputs.is_object()) return {{"inputs", "请求缺少计算输入"}};
    for (const auto& property : properties) {
        std::visit(
            [&](const auto& field) {
                using T = std::decay_t<decltype(field)>;
                auto it = inputs.find(field.key);
                const json* value = it == inputs.end() ? nullptr : &*it;
                std::string path = "inputs." + field.key;
                if constexpr (std::is_same_v<T, Scalar>) checker.scalar(field, value, path, field.label);
                else if constexpr (std::is_same_v<T, Group>) checker.group(field, value, path);
                else if constexpr (std::is_same_v<T, Variant>) checker.variant(field, value, path);
                else checker.list(field, value, path);
            },
            property);
    }
    return std::move(checker.problems);
}

const json* Inputs::member(const std::string& key) const {
    auto it = object_->find(key);
    return it == object_->end() || it->is_null() ? nullptr : &*it;
}

bool Inputs::has(const std::string& key) const { return member(key) != nullptr; }

Fen Inputs::money(const std::string& key) const {
    const json* value = member(key);
    return value ? fenFromYuan(value->get<double>()) : 0;
}

std::int64_t Inputs::integer(const std::string& key, std::int64_t fallback) const {
    const json* value = member(key);
    return value ? static_cast<std::int64_t>(value->get<double>()) : fallback;
}

double Inputs::number(const std::string& key, double fallback) const {
    const json* value = member(key);
    return value ? value->get<double>() : fallback;
}

dates::Date Inputs::date(const std::string& key) const {
    return dates::parseDate(member(key)->get_ref<const std::string&>(), dates::kSince1900).value();
}

Inputs Inputs::group(const std::string& key) const { return Inputs(*member(key)); }

std::string Inputs::kind(const std::string& key) const { return member(key)->at("kind").get<std::string>(); }

std::vector<Inputs> Inputs::list(const std::string& key) const {
    std::vector<Inputs> items;
    if (const json* value = member(key)) {
        for (const auto& item : *value) items.emplace_back(item);
    }
    return items;
}

}  // namespace tavio::calculators
