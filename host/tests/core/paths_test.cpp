/*
 * Tests the path helpers: containment decided by whole components, the final name of a path, and
 * canonicalPath's resolution of links and dots.
 */
#include "core/paths.hpp"

#include <gtest/gtest.h>

#include "temp_tree.hpp"

namespace tavio::core {
namespace {

TEST(IsWithin, ComparesWholeComponents) {
    struct Case {
        const char* path;
        const char* root;
        bool inside;
    };
    // "/a/case-old" begins with the text "/a/case" but lies outside it, and a trailing separator
    // on the root makes no difference.
    const Case cases[] = {
        {"/a/case", "/a/case", true},
        {"/a/case/x.pdf", "/a/case", true},
        {"/a/case/sub/x.pdf", "/a/case/", true},
        {"/a/case-old/x.pdf", "/a/case", false},
        {"/a", "/a/case", false},
        {"/b/case/x.pdf", "/a/case", false},
        {"/anything", "/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.root);
        EXPECT_EQ(isWithin(c.path, c.root), c.inside);
    }
}

TEST(LastComponent, IgnoresTrailingSeparatorsAndHasNoneForRoots) {
    struct Case {
        const char* path;
        std::optional<std::string> name;
    };
    // "/", the empty path and a path ending in ".." have no final name, while a bare relative name
    // is returned unchanged.
    const Case cases[] = {
        {"/a/甲公司", "甲公司"}, {"/a/甲公司/", "甲公司"}, {"/", std::nullopt},
        {"", std::nullopt},       {"/a/..", std::nullopt}, {"relative", "relative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lastComponent(c.path), c.name);
    }
}

TEST(CanonicalPath, ResolvesLinksAndDotsAndFailsForMissingPaths) {
    testing::TempDir tmp;
    testing::writeFile(tmp / "real/x.pdf");
    std::filesystem::create_directory_symlink(tmp / "real", tmp / "link");
    // Both the link and the ".." are resolved, so the result equals the canonical path of the real
    // file.
    auto resolved = canonicalPath(tmp / "link/../link/x.pdf");
    ASSERT_TRUE(resolved.ok()) << resolved.message();
    EXPECT_EQ(*resolved, std::filesystem::canonical(tmp / "real/x.pdf"));
    EXPECT_FALSE(canonicalPath(tmp / "missing").ok());
}

}  // namespace
}  // namespace tavio::core
