#pragma once
// A calculator's inputs declared once: the same declaration answers the JSON Schema that
// the interface builds its form from, and checks the inputs a run sends. Four shapes, the
// ones the form knows: scalars, groups (an object of scalars), variants (oneOf options told
// apart by a constant `kind`) and lists (an array of objects of scalars).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dates/calendar.hpp"
#include "calculators/money.hpp"

namespace tavio::calculators {

enum class ScalarType {
    Money,    // yuan, at most kMaxYuan, read into fen
    Number,   // any finite number in range
    Integer,  // a whole number in range
    Date,     // "YYYY-MM-DD"
};

struct Scalar {
    std::string key;
    std::string label;  // the property's description; the form shows it as the field's label
    ScalarType type = ScalarType::Money;
    bool required = false;
    double min = 0;
    bool minExclusive = false;  // the value must be greater than min, not equal
    double max = kMaxYuan;
    std::optional<double> defaultValue{};  // what an absent optional value counts as
};

struct Group {
    std::string key;
    std::string label;  // empty: the form's own label for the key
    bool required = false;
    std::vector<Scalar> fields;
};

struct VariantOption {
    std::string kind;
    std::string label;  // how messages name the option
    std::vector<Scalar> fields;
};

struct Variant {
    std::string key;
    std::string label;
    bool required = true;
    std::vector<VariantOption> options;
};

struct List {
    std::string key;
    std::string label;
    bool required = false;
    std::size_t maxItems = 50;
    std::vector<Scalar> fields;
};

using Property = std::variant<Scalar, Group, Variant, List>;

// One thing wrong with the inputs.
struct Problem {
    std::string field;     // the input's path in the request body ("inputs.disability.age")
    std::string sentence;  // the Chinese sentence a person reads
};

struct InputSchema {
    std::vector<Property> properties;

    // The JSON Schema of the inputs, properties in declaration order.
    nlohmann::ordered_json toJson() const;
    // Every problem of the inputs, in declaration order; none when they can be computed.
    std::vector<Problem> check(const nlohmann::json& inputs) const;
};

// Read access to inputs that passed check(): absent optional values give their fallback.
class Inputs {
public:
    explicit Inputs(const nlohmann::json& object) : object_(&object) {}

    bool has(const std::string& key) const;
    Fen money(const std::string& key) const;
    std::int64_t integer(const std::string& key, std::int64_t fallback) const;
    double number(const std::string& key, double fallback) const;
    dates::Date date(const std::string& key) const;
    Inputs group(const std::string& key) const;
    std::string kind(const std::string& key) const;
    std::vector<Inputs> list(const std::string& key) const;

private:
    const nlohmann::json* member(const std::string& key) const;
    const nlohmann::json* object_;
};

// "「{label}」" as messages quote a field.
std::string bracketed(const std::string& label);

}  // namespace tavio::calculators
