// Parties read from the heading of a pleading: each labelled party with its address,
// phone and agents, sides from our role, and labels that contain other labels.
#include <gtest/gtest.h>

#include "matters/parties.hpp"

namespace {

using nlohmann::json;

// The agent line follows the party it acts for, and the legal representative's line follows the
// company, so neither may be counted as a party of its own.
const char* const kComplaint =
    "民事起诉状\n"
    "原告：张三，男，1980年1月1日出生，汉族，住北京市海淀区某路1号，联系电话13800000000。\n"
    "委托诉讼代理人：李四，北京某某律师事务所律师。\n"
    "被告：北京恒远建设有限公司，住所地北京市朝阳区某街2号。\n"
    "法定代表人：王五，总经理。\n"
    "第三人：赵六，女，住天津市和平区某道3号。\n"
    "诉讼请求：判令被告支付货款50万元。";

TEST(PartiesInText, ReadsEachLabelledPartyWithAddressAgentsAndSide) {
    // With our role as plaintiff, the plaintiff is on our side, the defendant opposing and the
    // third party third; the expected confidence is high.
    json parties = tavio::matters::partiesInText(kComplaint, "plaintiff");
    // Three parties, not five: the agent and the legal representative attach to parties rather
    // than being listed.
    ASSERT_EQ(parties.size(), 3u) << parties.dump();

    EXPECT_EQ(parties[0]["name"], "张三");
    EXPECT_EQ(parties[0]["role"], "plaintiff");
    EXPECT_EQ(parties[0]["side"], "ours");
    EXPECT_EQ(parties[0]["entityType"], "natural");
    EXPECT_EQ(parties[0]["serviceAddress"]["address"], "北京市海淀区某路1号");
    EXPECT_EQ(parties[0]["serviceAddress"]["phone"], "13800000000");
    ASSERT_EQ(parties[0]["agents"].size(), 1u);
    EXPECT_EQ(parties[0]["agents"][0]["name"], "李四");
    EXPECT_EQ(parties[0]["agents"][0]["firm"], "北京某某律师事务所");
    EXPECT_EQ(parties[0]["confidence"], "high");

    EXPECT_EQ(parties[1]["name"], "北京恒远建设有限公司");
    EXPECT_EQ(parties[1]["side"], "opposing");
    EXPECT_EQ(parties[1]["entityType"], "organization");
    EXPECT_EQ(parties[1]["serviceAddress"]["address"], "北京市朝阳区某街2号");
    EXPECT_TRUE(parties[1]["agents"].empty()) << "the legal representative is not an agent";

    EXPECT_EQ(parties[2]["name"], "赵六");
    EXPECT_EQ(parties[2]["role"], "third_party");
    EXPECT_EQ(parties[2]["side"], "third");
}

TEST(PartiesInText, LongerLabelsWinAndUnknownOurRoleLeavesSidesOpen) {
    // Each label contains a shorter one (申请执行人 contains 执行人, 被申请人 contains 申请人), so the longest
    // match must decide the role.
    json parties = tavio::matters::partiesInText("申请执行人：甲公司\n被执行人：乙某\n被申请人：丙某", "");
    ASSERT_EQ(parties.size(), 3u) << parties.dump();
    EXPECT_EQ(parties[0]["role"], "execution_applicant");
    EXPECT_EQ(parties[1]["role"], "execution_respondent");
    EXPECT_EQ(parties[2]["role"], "respondent");
    // With our role empty, no side is set and the confidence drops to medium.
    EXPECT_FALSE(parties[0].contains("side"));
    EXPECT_EQ(parties[0]["confidence"], "medium");
}

TEST(PartiesInText, TextWithoutLabelledPartiesGivesNone) {
    // Text that names parties only in prose, with no labels, yields an empty list.
    EXPECT_TRUE(tavio::matters::partiesInText("本案系买卖合同纠纷，双方对货款数额有争议。", "plaintiff").empty());
}

}  // namespace
