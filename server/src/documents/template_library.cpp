/*
 * Holds the document kinds and templates parsed from embedded data files, keeping valid templates
 * in templates_ and the ids of rejected ones in invalid_. add() decides validity once with
 * definitionProblem(), so list() and resolve() see only valid templates, while get() answers
 * TEMPLATE_INVALID for a rejected id. Lookups scan in file order; list() and resolve() answer
 * summaries without definitions, get() the whole template.
 */
#include "documents/template_library.hpp"

#include <algorithm>

#include "api/api_error.hpp"
#include "resources/embedded.hpp"

namespace tavio::documents {

namespace {

// A non-object, a missing member and a non-string member all read as the empty string.
std::string textOf(const json& object, const char* name) {
    if (!object.is_object()) return {};
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only ASCII letters are lowered; other bytes, Chinese text included, must match exactly. An empty
// needle matches anything.
bool containsCaseless(const std::string& haystack, const std::string& needle) {
    if (needle.empty()) return true;
    auto lower = [](std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return s;
    };
    return lower(haystack).find(lower(needle)) != std::string::npos;
}

}  // namespace

TemplateLibrary TemplateLibrary::loadEmbedded() {
    TemplateLibrary library;
    for (const auto& file : resources::embeddedFiles()) {
        if (file.name.starts_with("document-templates/")) library.add(file.content);
    }
    return library;
}

std::optional<std::string> TemplateLibrary::definitionProblem(const json& definition) {
    // Answers the first problem in check order. Example:
    // [{key:"a",title:"A",kind:"table",columns:[]}] passes key, title and kind, then fails as
    // "表格分节「a」缺少列".
    if (!definition.is_object() || !definition.contains("sections") || !definition["sections"].is_array()) {
        return "模板缺少分节定义";
    }
    if (definition["sections"].empty()) return "模板没有分节";
    std::set<std::string> keys;
    for (const auto& s : definition["sections"]) {
        auto key = textOf(s, "key");
        if (key.empty()) return "模板分节缺少 key";
        // set::insert reports false for a key already seen, which flags a duplicate.
        if (!keys.insert(key).second) return "模板分节 key 重复：" + key;
        if (textOf(s, "title").empty()) return "模板分节「" + key + "」缺少标题";
        auto kind = textOf(s, "kind");
        if (kind != "prose" && kind != "list" && kind != "table" && kind != "form-fields") {
            return "模板分节「" + key + "」的类型不正确";
        }
        if (kind == "table" && (!s.contains("columns") || !s["columns"].is_array() || s["columns"].empty())) {
            return "表格分节「" + key + "」缺少列";
        }
    }
    return std::nullopt;
}

json TemplateLibrary::summary(const json& t) {
    json s = t;
    s.erase("definition");
    return s;
}

void TemplateLibrary::add(std::string_view fileText) {
    auto file = json::parse(fileText);
    // The form entry is kept even when every template in the file is rejected; a non-string stance
    // makes get<std::string> throw.
    Form form{textOf(file, "form"), textOf(file, "label"), {}};
    for (const auto& s : file.value("stances", json::array())) form.stances.push_back(s.get<std::string>());
    forms_.push_back(form);
    for (const auto& t : file.value("templates", json::array())) {
        auto id = textOf(t, "templateId");
        // A template must carry a non-empty id and stance, the file's own form, an integer version
        // and a valid definition. Rejected ids, empty ones included, go to invalid_.
        bool valid = !id.empty() && textOf(t, "form") == form.form && !textOf(t, "stance").empty() &&
                     t.contains("version") && t["version"].is_number_integer() &&
                     !definitionProblem(t.value("definition", json())).has_value();
        if (valid) templates_.push_back(t);
        else invalid_.insert(id);
    }
}

json TemplateLibrary::forms() const {
    json entries = json::array();
    for (const auto& f : forms_) entries.push_back({{"form", f.form}, {"label", f.label}, {"stances", f.stances}});
    return entries;
}

std::optional<std::string> TemplateLibrary::formLabel(const std::string& form) const {
    for (const auto& f : forms_) {
        if (f.form == form) return f.label;
    }
    return std::nullopt;
}

bool TemplateLibrary::offersStance(const std::string& form, const std::string& stance) const {
    for (const auto& f : forms_) {
        if (f.form == form) return std::find(f.stances.begin(), f.stances.end(), stance) != f.stances.end();
    }
    return false;
}

std::vector<json> TemplateLibrary::list(const TemplateFilter& filter) const {
    std::vector<json> out;
    for (const auto& t : templates_) {
        if (!filter.form.empty() && textOf(t, "form") != filter.form) continue;
        if (!filter.stance.empty() && textOf(t, "stance") != filter.stance) continue;
        if (!filter.domain.empty() && textOf(t, "domain") != filter.domain) continue;
        if (!filter.keyword.empty()) {
            const auto& title = t.value("title", json::object());
            if (!containsCaseless(textOf(t, "formLabel"), filter.keyword) && !containsCaseless(textOf(title, "main"), filter.keyword) &&
                !containsCaseless(textOf(title, "sub"), filter.keyword) && !containsCaseless(textOf(t, "name"), filter.keyword)) {
                continue;
            }
        }
        out.push_back(summary(t));
    }
    return out;
}

json TemplateLibrary::get(const std::string& templateId, std::optional<int> version) const {
    // Checked first, so an id rejected in any entry answers TEMPLATE_INVALID even when another
    // entry with that id is valid.
    if (invalid_.count(templateId)) {
        throw api::ApiError(422, "TEMPLATE_INVALID", "模板不可用：模板定义有误");
    }
    for (const auto& t : templates_) {
        if (textOf(t, "templateId") != templateId) continue;
        // Only the first entry with the id is considered; a version that differs from it stops the
        // scan and answers 404.
        if (version && t["version"].get<int>() != *version) break;
        return t;
    }
    throw api::ApiError::notFound("模板不存在");
}

std::optional<json> TemplateLibrary::resolve(const std::string& form, const std::string& stance, const std::string& causeCode) const {
    const json* general = nullptr;
    const json* anyStance = nullptr;
    const json* specific = nullptr;
    std::size_t specificLength = 0;
    for (const auto& t : templates_) {
        if (textOf(t, "form") != form) continue;
        // The first non-specific template of the kind, whatever its stance, is the last fallback.
        if (!anyStance && textOf(t, "causeScope") != "specific") anyStance = &t;
        if (textOf(t, "stance") != stance) continue;
        if (textOf(t, "causeScope") == "specific") {
            // A cause code names its ancestors by prefix (MS0401 → MS040116): the longest match wins.
            for (const auto& code : t.value("causeCodes", json::array())) {
                auto c = code.get<std::string>();
                // Longest prefix wins, and an equal length keeps the earlier template. Example:
                // causeCode "MS040116" against codes "MS04" and "MS0401" picks the template with
                // "MS0401". An empty causeCode matches nothing.
                if (!causeCode.empty() && causeCode.starts_with(c) && c.size() > specificLength) {
                    specific = &t;
                    specificLength = c.size();
                }
            }
        } else if (!general) {
            general = &t;
        }
    }
    const json* chosen = specific ? specific : general ? general : anyStance;
    if (!chosen) return std::nullopt;
    return summary(*chosen);
}

}  // namespace tavio::documents
