/*
 * Checks statute search and article numbering against the embedded corpus. Real questions must put
 * the governing article first and set goodMatch, while unrelated questions must leave it unset.
 * The parsed query must keep only the question's legal terms and detect when a period is asked.
 * Chinese article labels and numbers must convert in both directions, and every corpus label must
 * match its number. All the tests share one library that is built on first use.
 */
#include <gtest/gtest.h>

#include "knowledge/library.hpp"
#include "knowledge/text.hpp"

namespace {

using tavio::knowledge::StatuteLibrary;

StatuteLibrary& library() {
    // The function-local static builds the library once, on first call, with default options, and
    // every test reuses it.
    static auto shared = StatuteLibrary::shared({});
    return *shared;
}

struct Expected {
    const char* question;
    const char* law;      // short name of the article that must come first
    const char* article;
};

// Questions as a lawyer types them; the first article was checked by hand against the text.
TEST(Retrieval, AnswersRealQuestionsWithTheArticleThatGovernsThem) {
    // Besides plain questions, the table covers citations in Arabic digits and with the law's name
    // in title marks, which must resolve to the same article.
    const Expected table[] = {
        {"诉讼时效期间是多久", "民法典", "第一百八十八条"},
        {"解除劳动合同的经济补偿", "劳动合同法", "第四十七条"},
        {"上诉期限", "民事诉讼法", "第一百七十一条"},
        {"试用期最长多久？", "劳动合同法", "第十九条"},
        {"刑事诉讼法的上诉期限", "刑事诉讼法", "第二百三十条"},
        {"民法典第188条", "民法典", "第一百八十八条"},
        {"《民事诉讼法》第一百七十一条", "民事诉讼法", "第一百七十一条"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.question);
        auto found = library().search(row.question, 10);
        ASSERT_FALSE(found.hits.empty());
        EXPECT_TRUE(found.goodMatch);
        EXPECT_EQ(found.hits.front().article->shortName, row.law);
        EXPECT_EQ(found.hits.front().article->label, row.article);
    }
}

TEST(Retrieval, SaysSoWhenNothingMatchesInsteadOfGuessing) {
    for (const char* question : {"今天天气怎么样", "？？？", "hello world", "猫丢了"}) {
        SCOPED_TRACE(question);
        auto found = library().search(question, 10);
        EXPECT_FALSE(found.goodMatch);
    }
}

TEST(Retrieval, TermsComeFromTheQuestionNotItsQuestionWords) {
    auto found = library().search("请问解除劳动合同的经济补偿怎么算？", 5);
    // The courtesy and question words are dropped and the remaining terms keep their order in the
    // question; "多久" is what sets asksPeriod in the second search.
    EXPECT_EQ(found.query.texts(), (std::vector<std::string>{"解除", "劳动合同", "经济补偿"}));
    EXPECT_FALSE(found.query.asksPeriod);
    EXPECT_TRUE(library().search("诉讼时效期间是多久", 5).query.asksPeriod);
}

TEST(ArticleNumbers, ChineseLabelsAndNumbersConvertBothWays) {
    // The table covers the zero rules: 101 spells 零, 110 spells 一十 after a hundred, while 10 alone
    // is just 十.
    const std::pair<int, const char*> table[] = {
        {1, "第一条"},          {10, "第十条"},          {15, "第十五条"},           {20, "第二十条"},
        {101, "第一百零一条"},  {110, "第一百一十条"},   {188, "第一百八十八条"},    {1000, "第一千条"},
        {1001, "第一千零一条"}, {1010, "第一千零一十条"}, {1100, "第一千一百条"},   {1260, "第一千二百六十条"},
    };
    for (const auto& [number, label] : table) {
        SCOPED_TRACE(label);
        EXPECT_EQ(tavio::knowledge::articleLabel(number), label);
        EXPECT_EQ(tavio::knowledge::articleNumberValue(tavio::knowledge::toCodePoints(label)), number);
    }
    // Arabic digits between 第 and 条 also parse; an empty number or a suffix other than 条 gives 0.
    EXPECT_EQ(tavio::knowledge::articleNumberValue(U"第188条"), 188);
    EXPECT_EQ(tavio::knowledge::articleNumberValue(U"第条"), 0);
    EXPECT_EQ(tavio::knowledge::articleNumberValue(U"第一百八十八款"), 0);
}

// Every label in the corpus is what the number spells (so a cited number finds its article).
TEST(ArticleNumbers, EveryCorpusLabelMatchesItsNumber) {
    for (const auto& a : library().corpus().articles()) {
        // Labels containing 之 are skipped because they do not spell their number alone.
        if (a.label.find("之") != std::string::npos) continue;
        ASSERT_EQ(tavio::knowledge::articleLabel(a.number), a.label) << a.chunkId;
    }
}

}  // namespace
