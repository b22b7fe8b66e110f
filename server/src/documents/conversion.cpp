#include "documents/conversion.hpp"

#include "documents/sections.hpp"

namespace tavio::documents {

using nlohmann::json;

namespace {

const json* findByKey(const json& list, const std::string& key) {
    if (!list.is_array()) return nullptr;
    for (const auto& s : list) {
        if (s.value("key", "") == key) return &s;
    }
    return nullptr;
}

// Element fields as "label：value" lines, in the template's order.
std::vector<std::string> elementLines(const json& section, const json& definition) {
    std::vector<std::string> lines;
    const json templateSections = definition.value("sections", json::array());
    const json* templateSection = findByKey(templateSections, section.value("key", ""));
    const json content = section.value("content", json::object());
    const auto text = contentText(content, templateSection ? *templateSection : json());
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

bool writtenByHand(const json& section) {
    return section.value("generatedBy", json()).is_null() && !contentIsEmpty(section.value("content", json::object()));
}

}  // namespace

Conversion convertSections(const json& sections, const json& fromDefinition, const json& toDefinition) {
    Conversion result{json::array(), {}};
    const json targetSections = toDefinition.value("sections", json::array());
    for (const auto& target : targetSections) {
        const auto key = target.value("key", "");
        json section = skeletonSection(target);
        if (const json* same = findByKey(sections, key)) {
            const json content = same->value("content", json::object());
            if (content.value("kind", "") == target.value("kind", "")) {
                section = *same;
                section["title"] = target.value("title", key);
            } else if (writtenByHand(*same)) {
                result.lostTitles.push_back(same->value("title", key));
            }
        } else if (key == "claims" || key == "facts") {
            // The narrative claims and facts take the lines of their element sections.
            const json* elements = findByKey(sections, key == "claims" ? "claimElements" : "factElements");
            if (elements && !contentIsEmpty(elements->value("content", json::object()))) {
                auto lines = elementLines(*elements, fromDefinition);
                if (target.value("kind", "") == "list") {
                    section["content"] = {{"kind", "list"}, {"items", lines}};
                } else {
                    std::string text;
                    for (const auto& l : lines) text += (text.empty() ? "" : "\n") + l;
                    section["content"] = {{"kind", "prose"}, {"text", text}};
                }
                section["generatedBy"] = elements->value("generatedBy", json());
                section["sourceIds"] = elements->value("sourceIds", json::array());
            }
        }
        validateSection(section);
        result.sections.push_back(section);
    }
    // What the target has no place for is lost; only hand-written text counts as a loss.
    for (const auto& s : sections) {
        const auto key = s.value("key", "");
        if (findByKey(targetSections, key)) continue;
        bool carried = (key == "claimElements" && findByKey(targetSections, "claims")) ||
                       (key == "factElements" && findByKey(targetSections, "facts"));
        if (!carried && writtenByHand(s)) result.lostTitles.push_back(s.value("title", key));
    }
    return result;
}

}  // namespace tavio::documents
