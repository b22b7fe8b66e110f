#include "reference/case_causes.hpp"

#include <functional>
#include <stdexcept>

#include "resources/embedded.hpp"

namespace tavio::reference {

using nlohmann::json;

CaseCauseDictionary CaseCauseDictionary::loadEmbedded() {
    CaseCauseDictionary dictionary;
    for (const char* type : {"civil", "criminal", "administrative"}) {
        auto text = resources::embeddedFile(std::string("case-causes/") + type + ".json");
        if (!text) throw std::runtime_error(std::string("case-cause dictionary missing: ") + type);
        dictionary.add(type, *text);
    }
    return dictionary;
}

void CaseCauseDictionary::add(const std::string& caseType, std::string_view fileText) {
    json doc = json::parse(fileText);
    if (doc.value("caseType", "") != caseType) throw std::runtime_error("case-cause file of another type: " + caseType);
    Dictionary d;
    std::function<void(const json&, const std::string&, int)> walk = [&](const json& list, const std::string& parent,
                                                                         int level) {
        for (const auto& node : list) {
            CaseCause cause{node.at("code").get<std::string>(), node.at("name").get<std::string>(), level, parent, {}};
            if (cause.code.empty() || cause.name.empty()) throw std::runtime_error("case cause without code or name");
            if (d.byCode.count(cause.code)) throw std::runtime_error("case cause code repeated: " + cause.code);
            if (!parent.empty()) d.causes[d.byCode.at(parent)].childCodes.push_back(cause.code);
            d.byCode[cause.code] = d.causes.size();
            d.causes.push_back(cause);
            if (node.contains("children")) walk(node["children"], node["code"].get<std::string>(), level + 1);
        }
    };
    walk(doc.at("causes"), "", 1);
    byType_[caseType] = std::move(d);
}

json CaseCauseDictionary::describe(const std::string& caseType, const Dictionary& d, const CaseCause& cause) const {
    json ancestors = json::array();
    for (auto code = cause.parentCode; !code.empty();) {
        const auto& parent = d.causes[d.byCode.at(code)];
        ancestors.insert(ancestors.begin(), json{{"code", parent.code}, {"name", parent.name}});
        code = parent.parentCode;
    }
    json entry = {{"code", cause.code},
                  {"name", cause.name},
                  {"caseType", caseType},
                  {"level", cause.level},
                  {"hasChildren", !cause.childCodes.empty()},
                  {"ancestors", ancestors}};
    entry["parentCode"] = cause.parentCode.empty() ? json(nullptr) : json(cause.parentCode);
    return entry;
}

json CaseCauseDictionary::search(const std::string& caseType, const std::string& keyword, std::size_t limit) const {
    json entries = json::array();
    auto found = byType_.find(caseType);
    if (found == byType_.end()) return entries;
    const auto& d = found->second;
    for (const auto& cause : d.causes) {
        if (entries.size() >= limit) break;
        bool fits = keyword.empty() ? cause.level == 1 : cause.name.find(keyword) != std::string::npos;
        if (fits) entries.push_back(describe(caseType, d, cause));
    }
    return entries;
}

std::optional<json> CaseCauseDictionary::entry(const std::string& caseType, const std::string& code) const {
    auto found = byType_.find(caseType);
    if (found == byType_.end()) return std::nullopt;
    auto at = found->second.byCode.find(code);
    if (at == found->second.byCode.end()) return std::nullopt;
    return describe(caseType, found->second, found->second.causes[at->second]);
}

std::optional<json> CaseCauseDictionary::children(const std::string& caseType, const std::string& code) const {
    auto found = byType_.find(caseType);
    if (found == byType_.end()) return std::nullopt;
    const auto& d = found->second;
    auto at = d.byCode.find(code);
    if (at == d.byCode.end()) return std::nullopt;
    json entries = json::array();
    for (const auto& child : d.causes[at->second].childCodes) entries.push_back(describe(caseType, d, d.causes[d.byCode.at(child)]));
    return entries;
}

const std::vector<CaseCause>& CaseCauseDictionary::all(const std::string& caseType) const {
    static const std::vector<CaseCause> kNone;
    auto it = byType_.find(caseType);
    return it == byType_.end() ? kNone : it->second.causes;
}

}  // namespace tavio::reference
