#pragma once
// Body members a lawyer may clear: absent leaves the stored value, null or blank text
// clears it, text (trimmed) sets it.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "api/validation.hpp"

namespace tavio::matters {

struct Change {
    bool given = false;                // the member was sent
    std::optional<std::string> value;  // none clears
};

inline Change clearableText(api::BodyReader& reader, const nlohmann::json& body, api::Field field,
                            std::size_t maxLength, bool multiline = false) {
    auto it = body.find(field.name);
    if (it == body.end()) return {};
    if (it->is_null()) return {true, std::nullopt};
    auto text = reader.optionalText(field, {.minLength = 0, .maxLength = maxLength, .multiline = multiline});
    if (!text) return {};  // refused; the reader holds the problem
    if (text->empty()) return {true, std::nullopt};
    return {true, text};
}

}  // namespace tavio::matters
