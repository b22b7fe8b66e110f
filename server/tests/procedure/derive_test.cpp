#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "procedure/derive.hpp"
#include "procedure/rules.hpp"
#include "resources/embedded.hpp"
#include "resources/statutes.hpp"

namespace {

using namespace tavio::procedure;
namespace dates = tavio::dates;
using nlohmann::json;

json shippedTrack(const std::string& name) {
    return json::parse(tavio::resources::embeddedFile("tracks/" + name + ".json").value());
}

std::vector<DeadlineRule> shippedRules(const std::string& name) {
    return readRules(shippedTrack(name), tavio::resources::StatuteCorpus::shipped());
}

RecordedEvent event(const std::string& id, const std::string& type, const std::string& date, json payload = json::object()) {
    static long sequence = 0;
    return {id, type, dates::parseDate(date).value(), std::move(payload), ++sequence};
}

const DerivedDeadline* byRule(const std::vector<DerivedDeadline>& derived, const std::string& code) {
    for (const auto& deadline : derived) {
        if (deadline.ruleCode == code) return &deadline;
    }
    return nullptr;
}

TEST(TrackRules, EveryShippedBasisIsQuotedFromTheCorpus) {
    const auto& corpus = tavio::resources::StatuteCorpus::shipped();
    int rules = 0;
    for (const auto& file : tavio::resources::embeddedFiles()) {
        if (!file.name.starts_with("tracks/")) continue;
        SCOPED_TRACE(std::string(file.name));
        for (const auto& rule : readRules(json::parse(file.content), corpus)) {
            ++rules;
            for (const auto& basis : rule.basis) {
                EXPECT_FALSE(basis.quote.empty()) << rule.code;
                EXPECT_NE(corpus.find(basis.law, basis.article.substr(0, basis.article.find("条") + 3)), nullptr) << rule.code;
            }
        }
    }
    EXPECT_GT(rules, 0);
    // A paragraph is quoted alone.
    EXPECT_EQ(corpus.quote("民事诉讼法", "第一百七十一条", 2).value(),
              "当事人不服地方人民法院第一审裁定的，有权在裁定书送达之日起十日内向上一级人民法院提起上诉。");
}

TEST(TrackRules, RefusesARuleWhoseBasisOrEventIsUnknown) {
    auto track = shippedTrack("civil-plaintiff");
    const auto& corpus = tavio::resources::StatuteCorpus::shipped();
    auto withRule = [&](json rule) {
        auto copy = track;
        copy["rules"] = json::array({std::move(rule)});
        return copy;
    };
    json good = {{"code", "x"}, {"title", "x"}, {"trigger", "first_judgment_received"}, {"due", {{"daysAfterEvent", 15}}},
                 {"basis", {{{"law", "民事诉讼法"}, {"article", "第一百七十一条"}}}}};
    EXPECT_NO_THROW(readRules(withRule(good), corpus));
    auto badArticle = good;
    badArticle["basis"][0]["article"] = "第九百九十九条";
    EXPECT_THROW(readRules(withRule(badArticle), corpus), std::exception);
    auto badParagraph = good;
    badParagraph["basis"][0]["paragraph"] = 3;
    EXPECT_THROW(readRules(withRule(badParagraph), corpus), std::exception);
    auto badTrigger = good;
    badTrigger["trigger"] = "no_such_event";
    EXPECT_THROW(readRules(withRule(badTrigger), corpus), std::exception);
    auto badField = good;
    badField["when"] = {{"noSuchField", true}};
    EXPECT_THROW(readRules(withRule(badField), corpus), std::exception);
}

TEST(Derive, AppealDeadlineOfAFirstJudgmentWithItsTrace) {
    auto rules = shippedRules("civil-plaintiff");
    const auto& calendar = HolidayCalendar::shipped();
    // Served 2025-09-18: fifteen days end on 2025-10-03, inside National Day; due 2025-10-09.
    auto derived = deriveDeadlines(rules, {event("e1", "first_judgment_received", "2025-09-18")}, calendar);
    ASSERT_EQ(derived.size(), 1u);
    const auto& appeal = derived[0];
    EXPECT_EQ(appeal.ruleCode, "civil.appeal.judgment");
    EXPECT_EQ(dates::dateText(appeal.dueAt), "2025-10-09");
    EXPECT_FALSE(appeal.holidayFallback);
    EXPECT_EQ(appeal.trace["sourceEvent"], (json{{"eventId", "e1"}, {"eventCode", "first_judgment_received"}, {"occurredAt", "2025-09-18"}}));
    EXPECT_EQ(appeal.trace["due"], (json{{"kind", "daysAfterEvent"}, {"days", 15}}));
    EXPECT_EQ(appeal.trace["dueAt"], "2025-10-03");
    EXPECT_EQ(appeal.trace["deferral"]["date"], "2025-10-09");
    EXPECT_EQ(appeal.trace["basis"][0]["article"], "第一百七十一条第一款");
    EXPECT_EQ(appeal.trace["basis"][1]["article"], "第八十五条");

    // Foreign-related: thirty days (第二百八十六条) in place of fifteen; a year beyond the table falls back.
    derived = deriveDeadlines(rules, {event("e2", "first_judgment_received", "2026-12-20", {{"foreignRelated", true}})}, calendar);
    ASSERT_EQ(derived.size(), 1u);
    EXPECT_EQ(derived[0].ruleCode, "civil.appeal.judgment.foreign");
    EXPECT_EQ(dates::dateText(derived[0].dueAt), "2027-01-19");
    EXPECT_TRUE(derived[0].holidayFallback);
    EXPECT_TRUE(derived[0].trace["deferral"]["fallback"].get<bool>());
}

TEST(Derive, LaterEventsCancelAndSuspendAndDatesComeFromThePayload) {
    auto rules = shippedRules("civil-plaintiff");
    const auto& calendar = HolidayCalendar::shipped();
    auto filed = event("f", "case_filed", "2025-03-03", {{"procedure", "ordinary"}});
    auto appraisal = event("a", "appraisal_applied", "2025-04-01");
    auto opinion = event("o", "appraisal_opinion_received", "2025-05-01");

    // Ordinary procedure: six months from 2025-03-03 is 2025-09-03; thirty days of appraisal move it to 10-03, a holiday.
    auto derived = deriveDeadlines(rules, {filed, appraisal, opinion}, calendar);
    const auto* term = byRule(derived, "civil.term.ordinary");
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(term->kind, "estimate");
    EXPECT_FALSE(term->suspended);
    EXPECT_EQ(term->trace["suspensions"][0]["days"], 30);
    EXPECT_EQ(term->trace["suspensions"][0]["resumedBy"]["eventId"], "o");
    EXPECT_EQ(term->trace["dueAt"], "2025-10-03");
    EXPECT_EQ(dates::dateText(term->dueAt), "2025-10-09");

    // Without the opinion the term stays suspended.
    derived = deriveDeadlines(rules, {filed, appraisal}, calendar);
    term = byRule(derived, "civil.term.ordinary");
    ASSERT_NE(term, nullptr);
    EXPECT_TRUE(term->suspended);
    EXPECT_FALSE(term->trace["suspensions"][0].contains("resumedBy"));

    // The judgment ends the term; the appeal filed cancels the appeal deadline.
    derived = deriveDeadlines(rules, {filed, event("j", "first_judgment_received", "2025-08-01"), event("p", "appeal_filed", "2025-08-10")}, calendar);
    EXPECT_TRUE(byRule(derived, "civil.term.ordinary")->cancelled);
    EXPECT_TRUE(byRule(derived, "civil.appeal.judgment")->cancelled);
    EXPECT_EQ(byRule(derived, "civil.appeal.judgment")->trace["cancellation"]["cancelledBy"]["eventId"], "p");

    // A date from the payload; a payload without the day count derives nothing for that rule.
    derived = deriveDeadlines(rules, {event("n", "evidence_notice_received", "2026-01-05", {{"evidenceDeadline", "2026-02-16"}})}, calendar);
    ASSERT_EQ(derived.size(), 1u);
    EXPECT_EQ(derived[0].ruleCode, "civil.evidence.date");
    EXPECT_EQ(dates::dateText(derived[0].dueAt), "2026-02-24");  // 2026-02-16 falls in the Spring Festival holiday
    EXPECT_TRUE(deriveDeadlines(rules, {event("m", "evidence_notice_received", "2026-01-05")}, calendar).empty());

    // Enforcement: two years from the last day of the performance period.
    derived = deriveDeadlines(rules, {event("x", "judgment_effective", "2024-03-01", {{"performanceDays", 10}})}, calendar);
    const auto* enforcement = byRule(derived, "civil.enforcement");
    ASSERT_NE(enforcement, nullptr);
    EXPECT_EQ(enforcement->trace["start"]["date"], "2024-03-11");
    EXPECT_EQ(dates::dateText(enforcement->dueAt), "2026-03-11");
}

TEST(Derive, CustodyPeriodsKeepTheirLastDay) {
    auto rules = shippedRules("criminal-defendant");
    auto derived = deriveDeadlines(rules, {event("d", "detention_notice_received", "2026-09-28")}, HolidayCalendar::shipped());
    const auto* request = byRule(derived, "criminal.arrest_request");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(dates::dateText(request->dueAt), "2026-10-01");
    EXPECT_EQ(request->trace["deferral"]["reason"], "2026-10-01 为国庆节假期，本期间至期满之日为止，不因节假日延长");
}

}  // namespace
