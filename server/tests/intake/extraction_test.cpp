// Case accounts as lawyers type them, read against the shipped tracks: which events come
// out, on which day, with which data, and what is flagged for the lawyer to check.
#include <gtest/gtest.h>

#include "intake/extraction.hpp"
#include "reference/case_causes.hpp"
#include "reference/tracks.hpp"

namespace {

using nlohmann::json;

struct Expected {
    const char* code;
    const char* date;  // "" when the account gives none
    json payload;
    bool flagged;
};

struct Account {
    const char* caseType;
    const char* role;
    const char* text;
    std::vector<Expected> events;
};

class Extraction : public ::testing::TestWithParam<Account> {
protected:
    static const tavio::reference::TrackCatalogue& tracks() {
        static const auto kTracks = tavio::reference::TrackCatalogue::loadEmbedded();
        return kTracks;
    }
    static const tavio::reference::CaseCauseDictionary& causes() {
        static const auto kCauses = tavio::reference::CaseCauseDictionary::loadEmbedded();
        return kCauses;
    }
};

TEST_P(Extraction, ReadsTheEventsOfTheAccount) {
    const auto& account = GetParam();
    auto track = tracks().find(account.caseType, account.role);
    ASSERT_TRUE(track);
    auto found = tavio::intake::extractIntake(account.text, *track, account.role, causes());
    ASSERT_EQ(found.candidates.size(), account.events.size()) << found.candidates.dump(1);
    for (std::size_t i = 0; i < account.events.size(); ++i) {
        const auto& c = found.candidates[i];
        const auto& e = account.events[i];
        EXPECT_EQ(c["eventCode"], e.code) << i;
        EXPECT_EQ(c["occurredAt"], *e.date ? json(e.date) : json(nullptr)) << i;
        EXPECT_EQ(c["payload"], e.payload) << i;
        EXPECT_EQ(!c["issues"].empty(), e.flagged) << c.dump();
        ASSERT_FALSE(c["evidence"].empty());
        EXPECT_NE(std::string(account.text).find(c["evidence"][0]["quote"].get<std::string>()), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, Extraction,
    ::testing::Values(
        Account{"civil", "defendant", "2025年9月16日收到北京市朝阳区人民法院送达的起诉状副本和应诉通知书。",
                {{"complaint_copy_served", "2025-09-16", json::object(), false}}},
        // Filing and acceptance in one sentence take the nearest date before each; the
        // summons keeps the hearing day after it as its data, not as its own day.
        Account{"civil", "plaintiff",
                "2025年3月1日向法院提交起诉状，2025年3月8日立案，案号（2025）京0105民初123号。"
                "2025年4月2日收到传票，定于2025年5月10日开庭。",
                {{"complaint_submitted", "2025-03-01", json::object(), false},
                 {"case_filed", "2025-03-08", {{"caseNo", "（2025）京0105民初123号"}}, false},
                 {"summons_served", "2025-04-02", {{"hearingDate", "2025-05-10"}}, false}}},
        // A summons without its hearing day, told twice: one candidate, flagged.
        Account{"civil", "defendant", "二〇二五年六月三日收到传票。\n我方于2025年6月3日签收了传票",
                {{"summons_served", "2025-06-03", json::object(), true}}},
        Account{"civil", "plaintiff", "2025年9月18日收到一审判决书，我方不服。2025年9月25日提起上诉。",
                {{"first_judgment_received", "2025-09-18", json::object(), false},
                 {"appeal_filed", "2025-09-25", json::object(), false}}},
        // No year written: the event is kept, undated and flagged.
        Account{"civil", "plaintiff", "上周收到了举证通知，举证期限十五日。",
                {{"evidence_notice_received", "", {{"evidenceDays", 15}}, true}}},
        Account{"criminal", "defendant", "当事人2025年1月3日被刑事拘留，2025年2月7日被批准逮捕。",
                {{"detention_notice_received", "2025-01-03", json::object(), false},
                 {"arrest_approved", "2025-02-07", json::object(), false}}},
        // The criminal track has no summons: nothing to record.
        Account{"criminal", "defendant", "2025年4月2日收到传票。", {}}));

TEST(ExtractionFacts, KeepsDatedFactsThatAreNoEventAndThePartiesNamed) {
    auto tracks = tavio::reference::TrackCatalogue::loadEmbedded();
    auto causes = tavio::reference::CaseCauseDictionary::loadEmbedded();
    auto found = tavio::intake::extractIntake(
        "原告：张三，男，住北京市海淀区某路1号。\n被告：北京恒远建设有限公司，住所地北京市朝阳区某街2号。\n"
        "2024年1月5日双方签订借款合同，被告借款50万元，到期未还。",
        *tracks.find("civil", "plaintiff"), "plaintiff", causes);
    EXPECT_TRUE(found.candidates.empty()) << found.candidates.dump(1);

    ASSERT_EQ(found.parties.size(), 2u) << found.parties.dump(1);
    EXPECT_EQ(found.parties[0], (json{{"name", "张三"}, {"role", "plaintiff"}, {"side", "ours"}, {"entityType", "natural"}}));
    EXPECT_EQ(found.parties[1],
              (json{{"name", "北京恒远建设有限公司"}, {"role", "defendant"}, {"side", "opposing"}, {"entityType", "organization"}}));

    bool dated = false, amount = false;
    for (const auto& fact : found.facts) {
        dated = dated || (fact["label"] == "2024-01-05" && fact["value"] == "2024年1月5日双方签订借款合同，被告借款50万元，到期未还");
        amount = amount || (fact["key"] == "claimAmount" && fact["value"].get<std::string>().find("500,000 元") == 0);
    }
    EXPECT_TRUE(dated) << found.facts.dump(1);
    EXPECT_TRUE(amount) << found.facts.dump(1);
}

}  // namespace
