/*
 * Checks scanRoot, which walks a chosen root, picks out case folders up to two levels down, and
 * reports them as candidates with reasons, status and counts. Most expectations are table-driven:
 * each case builds a tree of files, scans it, and compares the candidates by their paths relative
 * to the root, along with the folder and file counts. Further tests cover ignored folders, marking
 * of similar names, refusals and non-UTF-8 names. Permission checks run the scan through
 * runUnprivileged, because the bits only bind a non-root reader.
 */
#include "scanner/case_root_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "temp_tree.hpp"

namespace tavio::scanner {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// folder path relative to the root (empty: the root) -> the reasons the scan put first.
std::map<std::string, Strings> candidatesByFolder(const ScanResult& result, const fs::path& root) {
    // With two candidates at the same relative path, the later one's reasons overwrite the
    // earlier.
    std::map<std::string, Strings> found;
    for (const auto& c : result.candidates) {
        std::string relative = fs::path(c.sourcePath).lexically_relative(root).string();
        // The root's own path comes out as ".", which is stored as the empty key.
        if (relative == ".") relative.clear();
        found[relative] = c.reasons;
    }
    return found;
}

TEST(ScanRoot, FindsCaseRootsTwoLevelsDown) {
    struct Case {
        const char* label;
        std::string rootName;
        // Each case's expected candidates are keyed by folder relative to the root, with the empty
        // string for the root itself.
        Strings files;                              // relative to the root; each makes its folders
        std::map<std::string, Strings> candidates;  // folder -> leading reasons (scan's, then first own)
        std::uint64_t scannedFolders;
        Strings excluded = {};  // folders that must be listed as excluded and not selected
    };
    const Case cases[] = {
        {"grouping root with two signalled cases",
         "在办案件",
         {"甲公司诉乙公司合同纠纷/起诉状.docx", "丙某涉嫌诈骗案/会见笔录.docx"},
         {{"甲公司诉乙公司合同纠纷", {"目录名包含常见案件特征"}}, {"丙某涉嫌诈骗案", {"目录名包含常见案件特征"}}},
         2},
        {"the root itself is the case",
         "甲公司诉乙公司合同纠纷",
         {"证据/合同.pdf", "庭审/笔录.docx"},
         {{"", {"所选文件夹本身识别为一个案件目录"}}},
         2},
        {"year folder is looked through",
         "我的资料",
         {"2023/甲公司/合同.pdf", "2023/乙公司/合同.pdf"},
         {{"2023/甲公司", {"仅根据目录结构识别，建议人工确认"}}, {"2023/乙公司", {"仅根据目录结构识别，建议人工确认"}}},
         3},
        {"signalled case inside a group gets the group's reason",
         "资料",
         {"已结案件/甲公司诉乙公司合同纠纷/合同.pdf"},
         {{"已结案件/甲公司诉乙公司合同纠纷", {"位于「已结案件」分组内，自动下钻识别"}}},
         2},
        {"short grouping name is looked through without signalled children",
         "资料",
         {"已结案件/甲公司/合同.pdf"},
         {{"已结案件/甲公司", {"仅根据目录结构识别，建议人工确认"}}},
         2},
        {"long name without signalled children is a case itself",
         "资料",
         {"客户资料归档整理清单/甲公司/合同.pdf"},
         {{"客户资料归档整理清单", {"仅根据目录结构识别，建议人工确认"}}},
         2},
        {"a case three levels down counts towards its depth-2 folder",
         "资料",
         {"2023/甲公司/乙某盗窃案/起诉书.pdf"},
         {{"2023/甲公司", {"根据文件线索推断为刑事辩护"}}},
         2},
        {"nothing recognisable: the root with a hint",
         "资料",
         {"合同.pdf"},
         {{"", {"未识别出案件目录结构，请人工确认", "仅根据目录结构识别，建议人工确认"}}},
         0},
        {"year folder without case folders is listed, excluded",
         "资料",
         {"2019/合同.pdf", "甲公司诉乙公司纠纷/起诉状.pdf"},
         {{"2019", {"年份文件夹内未识别出案件目录，请人工确认"}}, {"甲公司诉乙公司纠纷", {"目录名包含常见案件特征"}}},
         2,
         {"2019"}},
        {"year folder with files beside its case folders behaves as before",
         "资料",
         {"2019/合同.pdf", "2019/甲公司/合同.pdf"},
         {{"2019/甲公司", {"仅根据目录结构识别，建议人工确认"}}},
         2},
        {"a root named only by a year keeps its name",
         "2019",
         {"合同.pdf"},
         {{"", {"未识别出案件目录结构，请人工确认"}}},
         0},
        {"no files at all: no candidates",
         "资料",
         {},
         {},
         0},
    };
    // Each case gets a fresh TempDir, so trees from earlier cases cannot leak into later ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testing::TempDir tmp;
        const fs::path root = tmp / c.rootName;
        fs::create_directories(root);
        for (const auto& f : c.files) testing::writeFile(root / f);
        auto result = scanRoot(root.string());
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(result->rootPath, root.string());
        EXPECT_EQ(result->scannedFolders, c.scannedFolders);
        auto found = candidatesByFolder(*result, root);
        // Compare only as many leading reasons as the case names.
        for (auto& [folder, reasons] : found) {
            const auto it = c.candidates.find(folder);
            // Only reasons beyond the expected count are trimmed. Unexpected folders stay in found
            // and fail the comparison.
            if (it != c.candidates.end() && reasons.size() > it->second.size()) reasons.resize(it->second.size());
        }
        EXPECT_EQ(found, c.candidates);
        for (const auto& cand : result->candidates) {
            // Every candidate is proposed under some name.
            EXPECT_FALSE(cand.suggestedName.empty()) << cand.sourcePath;
            const auto relative = fs::path(cand.sourcePath).lexically_relative(root).string();
            // Folders named in excluded must be listed, yet carry status "excluded" and not be
            // selected.
            if (std::find(c.excluded.begin(), c.excluded.end(), relative) != c.excluded.end()) {
                EXPECT_EQ(cand.status, "excluded") << relative;
                EXPECT_FALSE(cand.selected) << relative;
            }
        }
        std::uint64_t files = 0;
        for (const auto& cand : result->candidates) files += cand.fileCount;
        // The scan's file total equals the sum of its candidates' file counts.
        EXPECT_EQ(result->scannedFiles, files);
    }
}

TEST(ScanRoot, IgnoredFoldersAreNeitherListedNorWalked) {
    testing::TempDir tmp;
    const fs::path root = tmp / "在办案件";
    // A leading dot hides a folder even when its name carries case signals.
    for (const char* ignored : {".git", "node_modules", "__MACOSX", ".隐藏案件纠纷"}) {
        testing::writeFile(root / ignored / "甲公司诉乙公司纠纷/起诉状.pdf");
    }
    // A .git folder inside a case folder is skipped too, so only one file is counted.
    testing::writeFile(root / "甲公司诉乙公司纠纷/.git/objects.pdf");
    testing::writeFile(root / "甲公司诉乙公司纠纷/起诉状.pdf");
    auto result = scanRoot(root.string());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->scannedFolders, 1u);
    ASSERT_EQ(result->candidates.size(), 1u);
    EXPECT_EQ(result->candidates[0].fileCount, 1u);
}

TEST(ScanRoot, SimilarNamesAreMarkedForReview) {
    testing::TempDir tmp;
    const fs::path root = tmp / "在办案件";
    const Strings files = {"起诉状.pdf", "证据目录.pdf", "传票.pdf", "判决书.pdf", "代理词.docx"};
    // Two names differ only in bracket or space around the same stage word and are flagged as
    // similar. The third stays untouched.
    for (const char* folder : {"甲公司（一审）", "甲公司 一审", "乙公司诉丙公司纠纷"}) {
        for (const auto& f : files) testing::writeFile(root / folder / f);
    }
    auto result = scanRoot(root.string());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->candidates.size(), 3u);
    // Sorted by confidence, then name byte-wise: the untouched candidate leads.
    EXPECT_EQ(result->candidates[0].suggestedName, "乙公司诉丙公司纠纷");
    EXPECT_EQ(result->candidates[0].status, "ready");
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& c = result->candidates[i];
        SCOPED_TRACE(c.suggestedName);
        EXPECT_EQ(c.status, "review");
        // Flagged candidates drop to 74 but stay selected, with the similarity warning as their
        // last reason.
        EXPECT_EQ(c.confidence, 74);
        EXPECT_TRUE(c.selected);
        EXPECT_EQ(c.reasons.back(), "发现相似案件目录，请确认是否重复");
    }
    EXPECT_LT(result->candidates[1].suggestedName, result->candidates[2].suggestedName);
}

TEST(ScanRoot, RefusesMissingRootsAndFiles) {
    testing::TempDir tmp;
    testing::writeFile(tmp / "a.pdf");
    auto missing = scanRoot((tmp / "missing").string());
    ASSERT_FALSE(missing.ok());
    // A missing path and a plain file are refused with different messages.
    EXPECT_EQ(missing.message(), "选择的文件夹不存在，请重新选择。");
    auto file = scanRoot((tmp / "a.pdf").string());
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.message(), "请选择一个文件夹，而不是单个文件。");
}

TEST(ScanRoot, FolderNamesThatAreNotUtf8) {
    testing::TempDir tmp;
    const fs::path root = tmp / "在办案件";
    // One folder and one file name are not valid UTF-8.
    testing::writeFile(root / "\xB0\xB8\xBC\xFE/\xC6\xF0.pdf");  // GBK bytes
    testing::writeFile(root / "甲公司诉乙公司纠纷/起诉状.pdf");
    auto result = scanRoot(root.string());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->candidates.size(), 2u);
    const auto& unnamed = result->candidates[1];
    EXPECT_EQ(unnamed.folderName, "未命名案件");
    // The path escapes its bytes (U+F7B0 ...) so that it names the folder again.
    EXPECT_EQ(unnamed.sourcePath, root.string() + "/\xEF\x9E\xB0\xEF\x9E\xB8\xEF\x9E\xBC\xEF\x9F\xBE");
    // The sample name replaces each unconvertible byte with U+FFFD, so, unlike the path, it cannot
    // be used to find the file again.
    EXPECT_EQ(unnamed.sampleFiles.at(0), "\xEF\xBF\xBD\xEF\xBF\xBD.pdf");
}

// Permission bits only stop an unprivileged reader, so these checks run as one.
class UnreadableFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes group and other write permission but keeps their read and search bits, so
        // another user can reach the tree.
        fs::permissions(tmp.path(), fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
        root = tmp / "在办案件";
        testing::writeFile(root / "甲公司诉乙公司纠纷/起诉状.pdf");
        testing::writeFile(root / "丙公司诉丁公司纠纷/起诉状.pdf");
        testing::writeFile(root / "丙公司诉丁公司纠纷/锁住/判决书.pdf");
    }
    void runCheck(const std::function<bool()>& check) {
        const auto held = testing::runUnprivileged(check);
        // Skips rather than fails when no unprivileged user is available.
        if (!held.has_value()) GTEST_SKIP() << "no unprivileged user could be taken on to test permission bits";
        EXPECT_TRUE(*held);
    }
    testing::TempDir tmp;
    fs::path root;
};

TEST_F(UnreadableFolders, AreSkippedBelowTheRoot) {
    // One case folder becomes fully unreadable, and in the other case folder only its sub-folder
    // is locked.
    fs::permissions(root / "甲公司诉乙公司纠纷", fs::perms::none);
    fs::permissions(root / "丙公司诉丁公司纠纷/锁住", fs::perms::none);
    const std::string rootText = root.string();
    runCheck([rootText] {
        auto result = scanRoot(rootText);
        // The unreadable case folder is dropped; the locked sub-folder of the other is skipped.
        return result.ok() && result->scannedFolders == 2 && result->candidates.size() == 1 &&
               result->candidates[0].fileCount == 1;
    });
}

TEST_F(UnreadableFolders, AnUnreadableRootFailsTheScan) {
    // Others may search the root but not list it, so the scan cannot read its entries.
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
    const std::string rootText = root.string();
    runCheck([rootText] {
        auto result = scanRoot(rootText);
        // The failure names the root and appends the system's error text.
        return !result.ok() && result.message() == "无法读取文件夹 " + rootText + "：Permission denied";
    });
}

}  // namespace
}  // namespace tavio::scanner
