/*
 * Turns a track's JSON rules into DeadlineRule values, checking each against the track's event
 * types and their payload properties and quoting every legal basis from the statute corpus. Any
 * inconsistency throws a runtime_error naming the track as caseType:role and the rule code, so a
 * track either loads completely or not at all. basisJson turns the quoted basis back into JSON for
 * answers.
 */
#include "procedure/rules.hpp"

#include <map>
#include <set>
#include <stdexcept>

namespace tavio::procedure {

using nlohmann::json;

namespace {
// Index 0 is empty so paragraph 0 quotes the whole article; index 2, for example, turns "第一百七十一条"
// into "第一百七十一条第二款".
const char* const kParagraphNames[] = {"", "第一款", "第二款", "第三款", "第四款", "第五款", "第六款"};

[[noreturn]] void refuse(const std::string& track, const std::string& rule, const std::string& why) {
    throw std::runtime_error("track " + track + ", rule " + rule + ": " + why);
}

// An absent member gives an empty list.
std::vector<std::string> codes(const json& rule, const char* member) {
    std::vector<std::string> list;
    if (rule.contains(member)) {
        for (const auto& code : rule.at(member)) list.push_back(code.get<std::string>());
    }
    return list;
}

std::vector<BasisEntry> readBasis(const json& list, const resources::StatuteCorpus& corpus, const std::string& track,
                                  const std::string& rule) {
    std::vector<BasisEntry> basis;
    for (const auto& entry : list) {
        auto law = entry.at("law").get<std::string>();
        auto article = entry.at("article").get<std::string>();
        int paragraph = entry.value("paragraph", 0);
        // Paragraphs outside 0 to 6 are refused before kParagraphNames is indexed.
        if (paragraph < 0 || paragraph > 6) refuse(track, rule, "paragraph out of range");
        auto quote = corpus.quote(law, article, paragraph);
        if (!quote) refuse(track, rule, "the corpus has no " + law + " " + article + " " + std::to_string(paragraph));
        basis.push_back({law, article + kParagraphNames[paragraph], *quote});
    }
    return basis;
}

// The first matching form wins, in this order; for fromPayload, dateField is taken before
// daysField.
DueSpec readDue(const json& due, const std::string& track, const std::string& rule) {
    DueSpec spec;
    if (due.contains("daysAfterEvent")) {
        spec = {DueSpec::Kind::DaysAfterEvent, due["daysAfterEvent"].get<int>(), ""};
    } else if (due.contains("monthsAfterEvent")) {
        spec = {DueSpec::Kind::MonthsAfterEvent, due["monthsAfterEvent"].get<int>(), ""};
    } else if (due.contains("yearsAfterEvent")) {
        spec = {DueSpec::Kind::YearsAfterEvent, due["yearsAfterEvent"].get<int>(), ""};
    } else if (due.contains("fromPayload") && due["fromPayload"].contains("dateField")) {
        spec = {DueSpec::Kind::FromPayloadDate, 0, due["fromPayload"]["dateField"].get<std::string>()};
    } else if (due.contains("fromPayload") && due["fromPayload"].contains("daysField")) {
        spec = {DueSpec::Kind::FromPayloadDays, 0, due["fromPayload"]["daysField"].get<std::string>()};
    } else {
        refuse(track, rule, "due must be daysAfterEvent, monthsAfterEvent, yearsAfterEvent or fromPayload");
    }
    // Only the AfterEvent kinds carry a count, so only they must be positive; the payload kinds
    // leave field set and skip this check.
    if (spec.field.empty() && spec.count <= 0) refuse(track, rule, "a period must be positive");
    return spec;
}
}  // namespace

std::vector<DeadlineRule> readRules(const json& track, const resources::StatuteCorpus& corpus) {
    std::string name = track.at("caseType").get<std::string>() + ":" + track.at("role").get<std::string>();
    std::map<std::string, const json*> events;
    // Maps event codes to their JSON, pointing into track, which outlives these pointers because
    // they are used only inside this call.
    for (const auto& event : track.at("events")) events[event.at("code").get<std::string>()] = &event;
    auto fieldsOf = [&](const std::string& code) {
        std::set<std::string> fields;
        // The trigger's payloadSchema must exist; at throws when it does not.
        auto properties = events.at(code)->at("payloadSchema").value("properties", json::object());
        for (const auto& [key, value] : properties.items()) fields.insert(key);
        return fields;
    };

    std::vector<DeadlineRule> rules;
    std::set<std::string> ruleCodes;
    auto periodBasis = track.value("periodBasis", json::array());
    for (const auto& entry : track.value("rules", json::array())) {
        DeadlineRule rule;
        rule.code = entry.at("code").get<std::string>();
        // insert reports false for a code already seen, which rejects duplicates.
        if (!ruleCodes.insert(rule.code).second) refuse(name, rule.code, "repeated rule code");
        rule.title = entry.at("title").get<std::string>();
        rule.trigger = entry.at("trigger").get<std::string>();
        if (!events.count(rule.trigger)) refuse(name, rule.code, "unknown trigger " + rule.trigger);
        auto fields = fieldsOf(rule.trigger);
        rule.kind = entry.value("kind", "deadline");
        if (rule.kind != "deadline" && rule.kind != "estimate") refuse(name, rule.code, "kind must be deadline or estimate");
        auto when = entry.value("when", json::object());
        for (const auto& [field, value] : when.items()) {
            if (!fields.count(field)) refuse(name, rule.code, "when names unknown field " + field);
            rule.when.emplace_back(field, value);
        }
        rule.due = readDue(entry.at("due"), name, rule.code);
        if (!rule.due.field.empty() && !fields.count(rule.due.field)) refuse(name, rule.code, "unknown field " + rule.due.field);
        rule.startDaysField = entry.value("startDaysField", "");
        if (!rule.startDaysField.empty() && !fields.count(rule.startDaysField)) refuse(name, rule.code, "unknown start field");
        // Missing restDays defaults to defer.
        auto restDays = entry.value("restDays", "defer");
        if (restDays != "defer" && restDays != "keep") refuse(name, rule.code, "restDays must be defer or keep");
        rule.restDays = restDays == "keep" ? RestDayRule::Keep : RestDayRule::Defer;
        for (const auto& days : entry.value("reminderOffsets", json::array())) {
            int offset = days.get<int>();
            if (offset < 0) refuse(name, rule.code, "a reminder offset is negative");
            rule.reminderOffsets.push_back(offset);
        }
        rule.cancelledBy = codes(entry, "cancelledBy");
        rule.suspendedBy = codes(entry, "suspendedBy");
        rule.resumedBy = codes(entry, "resumedBy");
        for (const auto* list : {&rule.cancelledBy, &rule.suspendedBy, &rule.resumedBy}) {
            for (const auto& code : *list) {
                if (!events.count(code)) refuse(name, rule.code, "unknown event " + code);
            }
        }
        // Suspension and resumption must be given together, so a suspended task always has some
        // event that can resume it.
        if (rule.suspendedBy.empty() != rule.resumedBy.empty()) refuse(name, rule.code, "suspension without resumption");
        rule.basis = readBasis(entry.at("basis"), corpus, name, rule.code);
        // Emptiness is checked before periodBasis is appended, so the rule's own basis must name
        // at least one entry.
        if (rule.basis.empty()) refuse(name, rule.code, "no basis");
        // How the period is counted (民事诉讼法 第八十五条 …) only matters where rest days defer.
        if (rule.restDays == RestDayRule::Defer) {
            // periodBasis is quoted again for each deferring rule and added after that rule's own
            // basis.
            auto counting = readBasis(periodBasis, corpus, name, rule.code);
            rule.basis.insert(rule.basis.end(), counting.begin(), counting.end());
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

json basisJson(const std::vector<BasisEntry>& basis) {
    json list = json::array();
    for (const auto& entry : basis) list.push_back({{"law", entry.law}, {"article", entry.article}, {"quote", entry.quote}});
    return list;
}

}  // namespace tavio::procedure
