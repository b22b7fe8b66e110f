/*
 * Checks the single-folder case analysis: a folder's candidate with its scores, status and
 * reasons, file statistics, which files count, and the name, case-number, role and stage helpers.
 * Each test builds a throw-away tree with TempDir and writeFile, then compares the result field by
 * field. expectCandidate compares the scoring part, and the callers check the statistics. The
 * worked examples pin down the score arithmetic, with a base of 28, and the point where a
 * candidate stops being proposed.
 */
#include "scanner/case_analysis.hpp"

#include <gtest/gtest.h>

#include "temp_tree.hpp"

namespace tavio::scanner {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

struct Expected {
    std::string role;
    std::string stage;
    int confidence;
    std::string status;
    bool selected;
    Strings reasons;
};

// Compares only the classification fields; paths, counts and names are checked by the callers.
void expectCandidate(const CaseCandidate& c, const Expected& e) {
    EXPECT_EQ(c.role, e.role);
    EXPECT_EQ(c.stage, e.stage);
    EXPECT_EQ(c.confidence, e.confidence);
    EXPECT_EQ(c.status, e.status);
    EXPECT_EQ(c.selected, e.selected);
    EXPECT_EQ(c.reasons, e.reasons);
}

TEST(CandidateFromDirectory, WorkedExamples) {
    struct Case {
        std::string folder;
        Strings files;
        std::string suggestedName;
        std::optional<std::string> caseNumber;
        Expected expected;
    };
    // From the cases below: a typical legal document adds 22, a recognised stage 12 and the
    // file-count reason 8 to the base of 28. A score of 50 is proposed for review and 48 is
    // excluded.
    const Case cases[] = {
        {"（2024）沪0101民初123号甲公司诉乙公司合同纠纷",
         {"起诉状.docx", "证据目录.pdf", "传票.pdf", "判决书.pdf", "代理词.docx", "照片.jpg"},
         "（2024）沪0101民初123号甲公司诉乙公司合同纠纷",
         "（2024）沪0101民初123号",
         {"原告代理", "一审", 96, "ready", true,
          {"目录名包含法院案号", "目录名包含常见案件特征", "识别到典型法律文书", "根据文件线索推断为原告代理",
           "识别到一审阶段材料", "目录内包含6份有效文件"}}},
        {"2023-05 甲公司顾问资料",
         {"报价单.xlsx", "服务方案.docx"},
         "甲公司顾问资料",
         std::nullopt,
         {"待确认", "材料整理", 28, "excluded", false, {"仅根据目录结构识别，建议人工确认"}}},
        {"丙某涉嫌诈骗",
         {"起诉意见书.pdf", "会见笔录.docx"},
         "丙某涉嫌诈骗",
         std::nullopt,
         {"刑事辩护", "审查起诉", 78, "ready", true,
          {"识别到典型法律文书", "根据文件线索推断为刑事辩护", "识别到审查起诉阶段材料"}}},
        // 28 + 22: the lowest score that is still proposed.
        {"甲公司资料", {"判决书.pdf"}, "甲公司资料", std::nullopt,
         {"待确认", "材料整理", 50, "review", true, {"识别到典型法律文书"}}},
        // 28 + 12 + 8: just below.
        {"甲公司资料", {"开庭笔记1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}, "甲公司资料", std::nullopt,
         {"待确认", "一审", 48, "excluded", false, {"识别到一审阶段材料", "目录内包含5份有效文件"}}},
        // Six files and nothing else: the file-count reason stands alone.
        {"甲公司资料", {"1.pdf", "2.pdf", "3.pdf", "4.pdf", "5.pdf", "6.pdf"}, "甲公司资料", std::nullopt,
         {"待确认", "材料整理", 36, "excluded", false, {"目录内包含6份有效文件"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + " with " + std::to_string(c.files.size()) + " files");
        testing::TempDir tmp;
        // Every file holds four bytes, so the expected totalBytes is four times the file count.
        for (const auto& f : c.files) testing::writeFile(tmp / c.folder / f, "1234");
        auto candidate = candidateFromDirectory(tmp / c.folder, {});
        ASSERT_TRUE(candidate.has_value());
        expectCandidate(*candidate, c.expected);
        EXPECT_EQ(candidate->suggestedName, c.suggestedName);
        EXPECT_EQ(candidate->caseNumber, c.caseNumber);
        EXPECT_EQ(candidate->folderName, c.folder);
        EXPECT_EQ(candidate->fileCount, c.files.size());
        EXPECT_EQ(candidate->totalBytes, 4 * c.files.size());
        EXPECT_EQ(candidate->sourcePath, (tmp / c.folder).string());
    }
}

TEST(CandidateFromDirectory, StatisticsSamplesAndScanReasons) {
    testing::TempDir tmp;
    const fs::path folder = tmp / "甲公司诉乙公司";
    // Files get sizes 1 to 7, which sum to 28 bytes. The latest modification time is the largest
    // value, the second entry, not the last one written.
    const long times[] = {1700000000, 1710000000, 1690000000, 1705000000, 1701000000, 1702000000, 1703000000};
    for (int i = 0; i < 7; ++i) {
        const auto file = testing::writeFile(folder / ("证据" + std::to_string(i) + ".pdf"), std::string(i + 1, 'x'));
        testing::setMtime(file, times[i]);
    }
    // An unrecognised extension counts neither as a file nor towards the byte total.
    testing::writeFile(folder / "说明.rtf", "not recognised");
    auto c = candidateFromDirectory(folder, {"位于「2023」分组内，自动下钻识别"});
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->fileCount, 7u);
    EXPECT_EQ(c->totalBytes, 28u);
    EXPECT_EQ(c->latestModified, 1710000000);
    // Only five of the seven files are kept as samples.
    EXPECT_EQ(c->sampleFiles.size(), 5u);
    // Reasons handed in by the caller come first, before the folder's own.
    EXPECT_EQ(c->reasons.front(), "位于「2023」分组内，自动下钻识别");
    EXPECT_EQ(c->reasons.at(1), "目录名包含常见案件特征");
}

TEST(CandidateFromDirectory, CountsOnlyRecognisedRegularFiles) {
    testing::TempDir tmp;
    testing::writeFile(tmp / "outside/判决书.pdf");
    testing::writeFile(tmp / "仅音频/录音.mp3");
    testing::writeFile(tmp / "仅音频/setup.exe");
    testing::writeFile(tmp / "大写/起诉状.PDF");
    fs::create_directories(tmp / "链接");
    fs::create_symlink(tmp / "outside/判决书.pdf", tmp / "链接/判决书.pdf");
    testing::writeFile(tmp / "隐藏/.git/a.pdf");
    testing::writeFile(tmp / "隐藏/node_modules/b.pdf");

    // Files with only these extensions give no candidate at all.
    EXPECT_FALSE(candidateFromDirectory(tmp / "仅音频", {}).has_value());
    // A symbolic link to a recognised file is not counted.
    EXPECT_FALSE(candidateFromDirectory(tmp / "链接", {}).has_value());
    // Files under .git and node_modules are not counted.
    EXPECT_FALSE(candidateFromDirectory(tmp / "隐藏", {}).has_value());
    EXPECT_FALSE(candidateFromDirectory(tmp / "不存在", {}).has_value());
    // The extension check ignores case, and the folder's document name yields the plaintiff role.
    auto upper = candidateFromDirectory(tmp / "大写", {});
    ASSERT_TRUE(upper.has_value());
    EXPECT_EQ(upper->role, "原告代理");
}

TEST(CandidateFromDirectory, FilesBelowSixLevelsAreNotCounted) {
    testing::TempDir tmp;
    // A file six levels down is counted and one seven levels down is not.
    testing::writeFile(tmp / "案/1/2/3/4/5/six.pdf");     // six levels below the folder
    testing::writeFile(tmp / "案/1/2/3/4/5/6/seven.pdf");  // seven
    auto c = candidateFromDirectory(tmp / "案", {});
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->fileCount, 1u);
    EXPECT_EQ(c->sampleFiles, Strings{"six.pdf"});
}

TEST(CandidateFolderName, UnnamedWhenThereIsNoUsableName) {
    testing::TempDir tmp;
    // The root has no last component, and the second path ends in bytes that are not valid UTF-8.
    // Both fall back to the unnamed placeholder.
    EXPECT_EQ(candidateFolderName("/"), "未命名案件");
    EXPECT_EQ(candidateFolderName("/srv/\xFF\xFE"), "未命名案件");
    // Surrounding spaces and a trailing slash are removed before the name is used.
    EXPECT_EQ(candidateFolderName("/srv/  甲公司 /"), "甲公司");
}

TEST(SuggestCaseName, StripsNumberingAndBrackets) {
    struct Case {
        const char* folder;
        const char* suggested;
    };
    // Leading dates, numbering, separators and brackets are removed. A name that starts with a
    // bracketed year followed by a court code is kept whole. A name made only of numbering becomes
    // empty.
    const Case cases[] = {
        {"2023-05 甲公司顾问资料", "甲公司顾问资料"},
        {"01、（甲公司）", "甲公司"},
        {"_3.乙公司 )", "乙公司"},
        {"(2)乙公司", ")乙公司"},  // a closing bracket is not stripped from the front
        {"（2024）沪01民终7号 上诉", "（2024）沪01民终7号 上诉"},  // a court code keeps the name
        {"2024", ""},
        {"甲公司诉乙公司", "甲公司诉乙公司"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(suggestCaseName(c.folder), c.suggested);
    }
}

TEST(FindCaseNumber, TakesTheFirstBracketedNumberWithACourtCode) {
    struct Case {
        const char* folder;
        std::optional<std::string> number;
    };
    // A match needs a bracketed four-digit year, then text containing a court code, ending at 号.
    // When the first 号 lacks a code, the search moves on to the next bracket.
    const Case cases[] = {
        {"（2024）沪0101民初123号甲公司", "（2024）沪0101民初123号"},
        {"甲公司(2023)京02民终45号上诉", "(2023)京02民终45号"},
        {"1号楼纠纷", std::nullopt},                                       // no bracket with four digits
        {"（2024）第3号会议（2023）浙01执字9号", "（2023）浙01执字9号"},  // first 号 has no code: go on
        {"（2024）沪0101民初123", std::nullopt},                           // no 号
        {"（202）民初1号", std::nullopt},                                   // three digits only
        {"（2024", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(findCaseNumber(c.folder), c.number);
    }
}

TEST(InferRoleAndStage, FirstMatchingRuleWins) {
    // Rules are tried in a fixed order: criminal-defence signals before the defendant rule, and
    // the defendant rule before the plaintiff rule. So "原告 被告" gives the defendant role.
    EXPECT_EQ(inferRole("答辩状 会见笔录"), "刑事辩护");
    EXPECT_EQ(inferRole("原告 被告"), "被告代理");
    EXPECT_EQ(inferRole("诉讼请求"), "原告代理");
    EXPECT_EQ(inferRole("合同"), "待确认");
    // Enforcement wins over first instance, and appeal over a hearing. Text with no stage word
    // falls back to material collection.
    EXPECT_EQ(inferStage("一审 执行"), "执行");
    EXPECT_EQ(inferStage("二审 开庭"), "二审");
    EXPECT_EQ(inferStage("拘留决定"), "侦查");
    EXPECT_EQ(inferStage("举证通知书"), "举证期");
    EXPECT_EQ(inferStage("仲裁申请"), "仲裁");
    EXPECT_EQ(inferStage("受理通知"), "立案");
    EXPECT_EQ(inferStage("合同"), "材料整理");
}

}  // namespace
}  // namespace tavio::scanner
