// The rule-based reading of material text: dates and amounts as Chinese legal text writes
// them, categories from title and text, parties and case numbers.
#include <gtest/gtest.h>

#include "materials/analysis.hpp"
#include "materials/readers.hpp"

namespace {

using namespace tavio::materials;

// Dates come back in ISO form in text order, in Arabic or Chinese numerals; impossible dates such
// as 2023-02-29 or month 13 are dropped, and digit runs or month-day without a year are ignored.
TEST(Readers, FindFullDatesInEveryWrittenForm) {
    struct Case {
        const char* text;
        std::vector<std::string> dates;
    } cases[] = {
        {"2024年3月5日借款，2024-04-01归还", {"2024-03-05", "2024-04-01"}},
        {"于2024.3.5和2024/12/31", {"2024-03-05", "2024-12-31"}},
        {"二〇二四年三月五日开庭", {"2024-03-05"}},
        {"二零二三年十二月三十一日", {"2023-12-31"}},
        {"2023年2月29日与2024年2月29日", {"2024-02-29"}},  // 2023 had no 29 February
        {"编号20240305与3月5日", {}},                       // no year, or not a date
        {"2024年13月1日", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        for (const auto& d : findDates(c.text)) got.push_back(d.date);
        EXPECT_EQ(got, c.dates);
    }
}

// Amounts are integer fen, a hundredth of a yuan: 5万元 is 50,000 yuan, or 5,000,000 fen; 叁仟贰佰元伍角 is
// 3,200.5 yuan, or 320,050 fen; 0.015元, which is 1.5 fen, is expected as 1.
TEST(Readers, FindAmountsInFen) {
    struct Case {
        const char* text;
        std::vector<std::int64_t> fen;
    } cases[] = {
        {"借款人民币50,000元", {5'000'000}},
        {"本金5万元，利息1.25万元", {5'000'000, 1'250'000}},
        {"人民币伍万元整", {5'000'000}},
        {"五万元及叁仟贰佰元伍角", {5'000'000, 320'050}},
        {"￥1234.56", {123'456}},
        {"利息0.015元", {1}},
        {"第3条、2024年", {}},
    };
    // Article numbers and years carry no currency marker and must not be read as amounts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::int64_t> got;
        for (const auto& a : findAmounts(c.text)) got.push_back(a.fen);
        EXPECT_EQ(got, c.fen);
    }
    // Fen are shown as yuan with thousands separators and two decimals: 5,000,050 fen gives
    // "50,000.50 元".
    EXPECT_EQ(amountText(5'000'050), "50,000.50 元");
}

// A title naming a category decides it; otherwise the head of the text does, so a ruling headed
// 裁定书 stays 裁定书 though its body mentions 判决书, and anything unmatched falls back to 其他.
TEST(Analysis, CategoryComesFromTheTitleFirstThenTheHeadOfTheText) {
    struct Case {
        const char* title;
        const char* text;
        const char* category;
    } cases[] = {
        {"起诉状.pdf", "", "起诉状"},
        {"scan001.png", "北京市朝阳区人民法院\n民事判决书\n（2024）京0105民初123号", "判决书"},
        {"scan002.png", "民事裁定书\n本院认为，原判决书认定事实清楚", "裁定书"},
        {"证据目录.docx", "附：（2024）京0105民初123号民事判决书", "证据"},
        {"a.pdf", "传票\n案号（2024）京0105民初123号", "传票"},
        {"借款协议.docx", "", "借款合同"},
        {"IMG_1.jpg", "今收到张三人民币五万元", "收据发票"},
        {"x.txt", "nothing to see", "其他"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(categoryOf(c.title, c.text), c.category);
    }
}

TEST(Analysis, ReadsPartiesCaseNumbersTimelineAndClauses) {
    const char* text =
        "民事起诉状\n"
        "原告：张三，男，1980年1月1日出生\n"
        "被告：北京某某科技有限公司，住所地北京市\n"
        "诉讼请求：\n"
        "一、判令被告归还借款人民币50,000元；\n"
        "事实与理由：2023年5月1日被告向原告借款，约定年利率6%，逾期按日支付违约金。\n"
        "另案（2023）京0105民初4567号已审结。\n"
        "此致\n北京市朝阳区人民法院\n";
    // One complaint exercises every kind of element: parties, another case's number, the claimed
    // amount, the court, the claim line and a penalty clause.
    auto result = analyse("起诉状", text);
    EXPECT_EQ(result.category, "起诉状");
    const auto& elements = result.overview["keyElements"];
    ASSERT_TRUE(elements.contains("parties"));
    EXPECT_EQ(elements["parties"][0]["text"], "原告：张三");
    EXPECT_EQ(elements["parties"][1]["text"], "被告：北京某某科技有限公司");
    EXPECT_EQ(elements["identifiers"][0]["text"], "（2023）京0105民初4567号");
    EXPECT_EQ(elements["amounts"][0]["fen"], 5'000'000);
    EXPECT_EQ(elements["courts"][0]["text"], "北京市朝阳区人民法院");
    EXPECT_EQ(elements["claims"][0]["text"], "一、判令被告归还借款人民币50,000元；");
    ASSERT_FALSE(result.overview["timeline"].empty());
    // The text's first date is the birth date, and the loan date is expected second in the
    // timeline.
    EXPECT_EQ(result.overview["timeline"][1]["date"], "2023-05-01");
    bool penalty = false;
    // Only a clause titled 违约责任 is required, which here can come only from the 违约金 sentence.
    for (const auto& clause : result.overview["notableClauses"]) penalty = penalty || clause["title"] == "违约责任";
    EXPECT_TRUE(penalty) << result.overview["notableClauses"].dump();
    EXPECT_EQ(result.overview["method"], "rules");
    // The summary writes the party without the colon and the amount as whole yuan, unlike
    // amountText.
    EXPECT_NE(result.summary.find("原告张三"), std::string::npos) << result.summary;
    EXPECT_NE(result.summary.find("50,000 元"), std::string::npos) << result.summary;
}

}  // namespace
