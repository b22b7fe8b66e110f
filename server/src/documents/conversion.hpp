#pragma once
// Converting a document between the narrative layout (叙述式) and the element layout
// (要素式). Sections the two templates share by key are carried over as they are; the
// element sections of claims and facts become a list and a prose section in the narrative
// layout; narrative claims and facts cannot be split into elements by rule, so they are
// lost — and a conversion that would lose text the lawyer wrote by hand is refused unless
// the loss is acknowledged.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tavio::documents {

struct Conversion {
    nlohmann::json sections;             // the sections in the target layout
    std::vector<std::string> lostTitles;  // titles of hand-written sections that do not survive
};

Conversion convertSections(const nlohmann::json& sections, const nlohmann::json& fromDefinition,
                           const nlohmann::json& toDefinition);

}  // namespace tavio::documents
