#pragma once
// Practice helpers by rules, without a model: reading a procedural event out of a sentence
// ("5月8日收到一审判决书") against a track's event catalogue, and explaining how a deadline
// was derived from its trace.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tavio::ai {

struct CatalogEvent {
    std::string code;
    std::string name;
    nlohmann::json payloadSchema;  // {properties, required}, may be null
};

struct ExtractionRequest {
    std::string sourceText;
    std::vector<CatalogEvent> catalog;
    nlohmann::json ruleVersion;
    std::string today;  // "YYYY-MM-DD": the year of a date written without one
};

// Reads and checks the body; throws VALIDATION_FAILED naming the field.
ExtractionRequest readExtractionRequest(const nlohmann::json& body);

// {candidates, reviewCandidates, ruleVersion}: candidates name an event of the catalogue
// outright; review candidates were matched by a keyword rule and need a look.
nlohmann::json extractEvents(const ExtractionRequest& request);

// {steps, text} for a body {task: {title, dueAt, trace?}}.
nlohmann::json explainDeadline(const nlohmann::json& body);

// The first date written in the text as "YYYY-MM-DD": 2024年5月8日, 2024-05-08, 2024/5/8,
// 2024.5.8, or 5月8日 (in the year of `today`). Empty when there is none or it is not a real date.
std::string firstDate(const std::string& text, const std::string& today);

}  // namespace tavio::ai
