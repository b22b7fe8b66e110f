#pragma once
// Reading a case account by rules, without any model: the case events it tells of (mapped to
// the event types of the matter's procedural track, each with its date, its data and the
// sentence it was read from), the parties it names and the facts worth keeping (case
// number, court, cause, the amount at stake, dated facts that are no event).
//
// Candidate: itemKey, eventCode, occurredAt (YYYY-MM-DD or null), payload (object),
// evidence ([ { quote } ], each quote a piece of the account as written), issues ([ text ]).
// Party: name, role, side, entityType. Fact: key, label, value, quote (may be null).

#include <nlohmann/json.hpp>

#include <string>

#include "reference/case_causes.hpp"

namespace tavio::intake {

struct Extraction {
    nlohmann::json candidates = nlohmann::json::array();
    nlohmann::json parties = nlohmann::json::array();
    nlohmann::json facts = nlohmann::json::array();
};

// `track` is the matter's procedural track (its `events` list the codes that may be
// recorded); `ourRole` is plaintiff or defendant.
Extraction extractIntake(const std::string& text, const nlohmann::json& track, const std::string& ourRole,
                         const reference::CaseCauseDictionary& causes);

}  // namespace tavio::intake
