/*
 * Tests walkTree, which reports each entry below a root to a visitor with its relative path, depth
 * and kind, and listDirectory, which lists a single folder. The visitor's boolean answer decides
 * whether a folder is entered, and the depth limit stops descent. Links are reported but not
 * followed. WalkOrder::ByName gives a walk in byte order.
 */
#include "core/dir_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "temp_tree.hpp"

namespace tavio::core {
namespace {

namespace fs = std::filesystem;

// relative path -> (depth, kind) of every entry the walk reports.
std::map<std::string, std::pair<int, EntryKind>> walkAll(const fs::path& root, int maxDepth,
                                                         const std::string& skip = "") {
    std::map<std::string, std::pair<int, EntryKind>> seen;
    // Returning false for the entry named skip keeps the walk out of that subtree. With the
    // default empty name, every entry is answered true.
    walkTree(root, maxDepth, [&](const WalkEntry& e) {
        seen[std::string(e.relative)] = {e.depth, e.kind};
        return e.name != skip;
    });
    return seen;
}

// Children of the root have depth 1, so with a limit of 2 the folder d1/d2 is reported but not
// entered.
TEST(WalkTree, ReportsDepthAndKindAndStopsAtTheDepthLimit) {
    testing::TempDir tmp;
    testing::writeFile(tmp / "a.pdf");
    testing::writeFile(tmp / "d1/d2/d3/deep.pdf");
    fs::create_symlink(tmp / "a.pdf", tmp / "link.pdf");
    fs::create_directory_symlink(tmp / "d1", tmp / "dirlink");

    const auto seen = walkAll(tmp.path(), 2);
    using P = std::pair<int, EntryKind>;
    EXPECT_EQ(seen.at("a.pdf"), P(1, EntryKind::Regular));
    EXPECT_EQ(seen.at("link.pdf"), P(1, EntryKind::Symlink));
    EXPECT_EQ(seen.at("dirlink"), P(1, EntryKind::Symlink));  // reported, never followed
    EXPECT_EQ(seen.at("d1"), P(1, EntryKind::Directory));
    EXPECT_EQ(seen.at("d1/d2"), P(2, EntryKind::Directory));  // at the limit: reported, not entered
    EXPECT_EQ(seen.count("d1/d2/d3"), 0u);
    EXPECT_EQ(seen.count("dirlink/d2"), 0u);
}

// A refused folder is still reported itself; only its contents are left out.
TEST(WalkTree, SkipsTheSubtreeTheVisitorRefuses) {
    testing::TempDir tmp;
    testing::writeFile(tmp / "keep/a.pdf");
    testing::writeFile(tmp / "skip/b.pdf");
    const auto seen = walkAll(tmp.path(), 6, "skip");
    EXPECT_EQ(seen.count("keep/a.pdf"), 1u);
    EXPECT_EQ(seen.count("skip"), 1u);
    EXPECT_EQ(seen.count("skip/b.pdf"), 0u);
}

// The order of siblings is not fixed here, so the test takes whichever folder came first and
// requires its file to come immediately after it.
TEST(WalkTree, VisitsAFolderDepthFirstBeforeItsNextSibling) {
    testing::TempDir tmp;
    testing::writeFile(tmp / "x/1.pdf");
    testing::writeFile(tmp / "y/2.pdf");
    std::vector<std::string> order;
    walkTree(tmp.path(), 6, [&](const WalkEntry& e) {
        order.emplace_back(e.relative);
        return true;
    });
    ASSERT_EQ(order.size(), 4u);
    const auto position = [&](const std::string& p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
    const auto first = order[0];
    EXPECT_EQ(position(first + "/" + (first == "x" ? "1.pdf" : "2.pdf")), 1);
}

// Byte values decide the order. 'B' (0x42) precedes 'a' (0x61), and '-' (0x2D) precedes '.'
// (0x2E), which precedes '/', giving b-c/x.pdf, b.pdf, b/a.pdf. The UTF-8 lead bytes of the
// Chinese names are above every ASCII byte, so those names sort last.
TEST(WalkTree, ByNameOrderYieldsPathsInByteOrder) {
    testing::TempDir tmp;
    // A folder sorts as if its name ended in "/": "b.pdf" ('.') comes before "b/…".
    for (const char* path : {"b/a.pdf", "b.pdf", "B.pdf", "a.pdf", "甲/乙.pdf", "b-c/x.pdf", "甲.pdf"}) {
        testing::writeFile(tmp / path);
    }
    std::vector<std::string> files;
    walkTree(tmp.path(), 6, [&](const WalkEntry& e) {
        if (e.kind == EntryKind::Regular) files.emplace_back(e.relative);
        return true;
    }, WalkOrder::ByName);
    EXPECT_EQ(files, (std::vector<std::string>{"B.pdf", "a.pdf", "b-c/x.pdf", "b.pdf", "b/a.pdf", "甲.pdf", "甲/乙.pdf"}));
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
}

// A missing root gives false, while an existing empty root gives true.
TEST(WalkTree, ReportsAMissingRoot) {
    testing::TempDir tmp;
    EXPECT_FALSE(walkTree(tmp / "missing", 6, [](const WalkEntry&) { return true; }));
    EXPECT_TRUE(walkTree(tmp.path(), 6, [](const WalkEntry&) { return true; }));
}

// The link to a folder counts as a folder, the dangling link is left out of the list entirely, and
// the failure text for a missing folder is the system's error text.
TEST(ListDirectory, FollowsLinksToFoldersAndFailsForMissingFolders) {
    testing::TempDir tmp;
    fs::create_directories(tmp / "real");
    testing::writeFile(tmp / "file.pdf");
    fs::create_directory_symlink(tmp / "real", tmp / "linked");
    fs::create_symlink(tmp / "nowhere", tmp / "dangling");
    auto entries = listDirectory(tmp.path());
    ASSERT_TRUE(entries.ok());
    std::map<std::string, bool> isDir;
    for (const auto& e : *entries) isDir[e.name] = e.isDirectory;
    EXPECT_EQ(isDir, (std::map<std::string, bool>{{"real", true}, {"linked", true}, {"file.pdf", false}}));

    auto missing = listDirectory(tmp / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "No such file or directory");
}

}  // namespace
}  // namespace tavio::core
