#pragma once
// Reading a pasted or dictated case description by rules, without any model: the case
// number, the court, the cause (matched against the case-cause dictionaries), the case
// type, both sides and which one we act for, amounts of money, and a suggested title.
//
// Answer members (absent facts are null): caseNo ("(2024)京0105民初12345号", ASCII
// brackets), court, causeName, causeCode, suggestedCaseType, suggestedRole (plaintiff |
// defendant), plaintiff, defendant, ourParty, counterparty, suggestedTitle, amounts
// ([ { text, amount (yuan) } ] in reading order) and claimAmount (the largest).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "reference/case_causes.hpp"

namespace tavio::matters {

// `today` is "M月D日" of the day the title may carry when only a cause is known.
nlohmann::json extractCaseMeta(const std::string& text, const reference::CaseCauseDictionary& causes,
                               const std::string& today);

}  // namespace tavio::matters
