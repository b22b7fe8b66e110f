/*
 * Tests the low-level file helpers: exclusive creation that never overwrites, whole-file reads,
 * and two functions that open a path relative to a directory descriptor without following links or
 * leaving that directory. createExclusive returns a descriptor, an alreadyExists flag and an error
 * text. The tests check all three on success, on a name clash and on a missing parent folder.
 */
#include "core/file_io.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "temp_tree.hpp"

namespace tavio::core {
namespace {

TEST(CreateExclusive, CreatesOnceAndNeverReplaces) {
    testing::TempDir tmp;
    const auto path = tmp / "合同.pdf";
    auto first = createExclusive(path);
    ASSERT_TRUE(first.file.valid()) << first.error;
    ASSERT_TRUE(writeAll(first.file.get(), "first").ok());
    ASSERT_TRUE(first.file.close().ok());

    // The second attempt must fail as already existing and leave the first content unchanged.
    auto second = createExclusive(path);
    EXPECT_FALSE(second.file.valid());
    EXPECT_TRUE(second.alreadyExists);
    auto content = readWholeFile(path);
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(*content, "first");
}

TEST(CreateExclusive, HonoursTheCreationMask) {
    testing::TempDir tmp;
    // The umask applies to the whole process, so it is restored right after the call. With 027
    // set, group write and every bit for others are removed, and the file is expected to end up
    // 0640.
    const mode_t oldMask = ::umask(027);
    auto created = createExclusive(tmp / "a.txt");
    ::umask(oldMask);
    ASSERT_TRUE(created.file.valid());
    struct stat info {};
    ASSERT_EQ(::stat((tmp / "a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(CreateExclusive, ReportsOtherFailuresWithTheSystemText) {
    testing::TempDir tmp;
    auto created = createExclusive(tmp / "missing-folder/a.txt");
    EXPECT_FALSE(created.file.valid());
    EXPECT_FALSE(created.alreadyExists);
    EXPECT_EQ(created.error, "No such file or directory");
}

TEST(ReadWholeFile, ReadsBinaryContentAndReportsMissingFiles) {
    testing::TempDir tmp;
    // The explicit length keeps the zero byte, so the test shows that reads are byte-exact.
    const std::string bytes("\0\xFF\x01zz", 5);
    testing::writeFile(tmp / "b.bin", bytes);
    auto content = readWholeFile(tmp / "b.bin");
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(*content, bytes);
    EXPECT_FALSE(readWholeFile(tmp / "none.bin").ok());
}

// Both ways of opening below a folder give the same answers: links on the way or at the
// end, and ".." parts, never lead out (nor are links followed inside).
TEST(OpenBeneath, FollowsNoLinkAndNeverLeavesTheFolder) {
    testing::TempDir tmp;
    const auto root = tmp / "case";
    testing::writeFile(root / "证据/合同.pdf", "合同");
    testing::writeFile(tmp / "secret.txt", "secret");
    std::filesystem::create_symlink(tmp / "secret.txt", root / "外链.txt");
    std::filesystem::create_directory_symlink(tmp.path(), root / "上层");
    std::filesystem::create_directory_symlink(root / "证据", root / "证据的链接");
    // An O_PATH descriptor for the case folder is the anchor from which every lookup below is
    // resolved.
    FileDescriptor folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());

    struct Case {
        const char* relative;
        int error;  // 0: opened
    };
    // An empty path opens the folder itself. A link anywhere on the path gives ELOOP, and any ".."
    // gives EXDEV, even when the path would lead back inside the folder.
    const Case cases[] = {
        {"证据/合同.pdf", 0},
        {"证据", 0},
        {"", 0},
        {"外链.txt", ELOOP},
        {"上层/secret.txt", ELOOP},
        {"证据的链接/合同.pdf", ELOOP},
        {"证据/../证据/合同.pdf", EXDEV},
        {"../secret.txt", EXDEV},
        {"没有.pdf", ENOENT},
    };
    // Both functions take the same arguments and must give the same error for every case.
    for (auto open : {openBeneath, openBeneathByComponents}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.relative);
            auto opened = open(folder.get(), c.relative, O_RDONLY, 0);
            EXPECT_EQ(opened.error, c.error);
            EXPECT_EQ(opened.file.valid(), c.error == 0);
        }
    }
}

}  // namespace
}  // namespace tavio::core
