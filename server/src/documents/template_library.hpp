#pragma once
// The library of document templates built into the service: one data file per document
// kind (server/data/document-templates/<form>.json) holding the kind's stances and its
// templates, each with a definition of sections in the layout of the court's models.
// A template whose definition does not hold together is kept out of the lists and
// answers TEMPLATE_INVALID when asked for.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::documents {

using nlohmann::json;

struct TemplateFilter {
    std::string form{};
    std::string stance{};
    std::string domain{};
    std::string keyword{};
};

class TemplateLibrary {
public:
    static TemplateLibrary loadEmbedded();
    // Adds one data file's text; a file that is not JSON throws, a bad template inside is
    // recorded as invalid.
    void add(std::string_view fileText);

    // Document kinds: `form`, `label`, `stances`.
    json forms() const;
    std::optional<std::string> formLabel(const std::string& form) const;
    bool offersStance(const std::string& form, const std::string& stance) const;

    // Library records (without definitions) that pass the filter, in library order.
    std::vector<json> list(const TemplateFilter& filter) const;
    // The whole template with its definition; throws the service's 404 or TEMPLATE_INVALID.
    json get(const std::string& templateId, std::optional<int> version = std::nullopt) const;
    // The template for a kind and stance: a template for the cause (or a cause above it)
    // first, then the kind's general one for the stance, then any for the kind.
    std::optional<json> resolve(const std::string& form, const std::string& stance, const std::string& causeCode) const;

    // Checks a definition; answers the first problem in Chinese.
    static std::optional<std::string> definitionProblem(const json& definition);
    // A library record: the template without its definition.
    static json summary(const json& templateRecord);

private:
    struct Form {
        std::string form;
        std::string label;
        std::vector<std::string> stances;
    };
    std::vector<Form> forms_;
    std::vector<json> templates_;  // valid templates, in file order
    std::set<std::string> invalid_;
};

}  // namespace tavio::documents
