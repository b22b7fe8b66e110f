#pragma once
// The case-cause dictionaries (案由) of civil, criminal and administrative cases, read
// from the data built into the program. Other case types have no dictionary.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavio::reference {

struct CaseCause {
    std::string code;
    std::string name;
    int level = 1;
    std::string parentCode;  // empty at the top level
    std::vector<std::string> childCodes;
};

class CaseCauseDictionary {
public:
    // Loads "case-causes/<type>.json" for each supported type; a malformed file throws.
    static CaseCauseDictionary loadEmbedded();
    // Loads one type from the text of its file (used by loadEmbedded and by tests).
    void add(const std::string& caseType, std::string_view fileText);

    bool supports(const std::string& caseType) const { return byType_.count(caseType) > 0; }

    // Without a keyword: the top level. With one: every cause whose name contains it.
    nlohmann::json search(const std::string& caseType, const std::string& keyword, std::size_t limit = 50) const;
    // Answers nullopt when the type has no dictionary or the code is unknown.
    std::optional<nlohmann::json> entry(const std::string& caseType, const std::string& code) const;
    std::optional<nlohmann::json> children(const std::string& caseType, const std::string& code) const;
    // Every cause of the type in dictionary order (empty for a type without a dictionary).
    const std::vector<CaseCause>& all(const std::string& caseType) const;

private:
    struct Dictionary {
        std::vector<CaseCause> causes;  // in dictionary order
        std::map<std::string, std::size_t> byCode;
    };
    nlohmann::json describe(const std::string& caseType, const Dictionary& d, const CaseCause& cause) const;

    std::map<std::string, Dictionary> byType_;
};

}  // namespace tavio::reference
