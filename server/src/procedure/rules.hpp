#pragma once
// The deadline rules of a procedural track: each turns one type of case event into a
// deadline — days, months or years after the event, or a date or day count from the
// event's data — with the events that cancel or suspend it and its legal basis, quoted
// from the shipped statute corpus by law and article when the track is loaded.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "procedure/statutory_due.hpp"
#include "resources/statutes.hpp"

namespace tavio::procedure {

struct BasisEntry {
    std::string law;      // short name, "民事诉讼法"
    std::string article;  // "第一百七十一条" or "第一百七十一条第一款"
    std::string quote;    // the article (or paragraph) text from the corpus
};

struct DueSpec {
    enum class Kind { DaysAfterEvent, MonthsAfterEvent, YearsAfterEvent, FromPayloadDate, FromPayloadDays };
    Kind kind = Kind::DaysAfterEvent;
    int count = 0;      // for the *AfterEvent kinds
    std::string field;  // for the FromPayload kinds
};

struct DeadlineRule {
    std::string code;
    std::string title;
    std::string trigger;  // event type code
    std::string kind = "deadline";  // deadline (法定期限) or estimate (预估, e.g. the court's own time limits)
    // Payload members the event must carry: a value to equal; null for absent; false
    // also matches absent.
    std::vector<std::pair<std::string, nlohmann::json>> when;
    DueSpec due;
    std::string startDaysField;  // a day count in the payload that moves the start (履行期间)
    RestDayRule restDays = RestDayRule::Defer;
    std::vector<int> reminderOffsets;
    std::vector<std::string> cancelledBy;
    std::vector<std::string> suspendedBy;
    std::vector<std::string> resumedBy;
    std::vector<BasisEntry> basis;
};

// Reads the "rules" of a track (and the "periodBasis" appended to each rule's basis).
// A rule naming an unknown event type or payload member, or a basis the corpus does not
// hold, throws: a track ships only with every basis quoted.
std::vector<DeadlineRule> readRules(const nlohmann::json& track, const resources::StatuteCorpus& corpus);

nlohmann::json basisJson(const std::vector<BasisEntry>& basis);

}  // namespace tavio::procedure
