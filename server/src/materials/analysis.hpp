#pragma once
// The rule-based reading of a material: its category from the title and the text, the
// parties, amounts, dates, courts and case numbers it names, a timeline of dated sentences,
// the clauses a lawyer looks at first, and a short summary. Labelled as rules, so a reader
// knows no model was asked; the AI engine may refine it when one is configured.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tavio::materials {

struct Analysis {
    std::string category;
    std::string summary;
    nlohmann::json overview;  // keyElements, timeline, notableClauses, method, methodLabel
};

Analysis analyse(std::string_view title, std::string_view text);

// The category of a title and text ("起诉状", "判决书", "借条", ... or "其他").
std::string categoryOf(std::string_view title, std::string_view text);

// "（2024）京0105民初12345号" and the like, in order, without repeats.
std::vector<std::string> findCaseNumbers(std::string_view text);

struct PartyMention {
    std::string role;  // as written: 原告, 被告, 甲方, 出借人, ...
    std::string name;
};
std::vector<PartyMention> findParties(std::string_view text);

}  // namespace tavio::materials
