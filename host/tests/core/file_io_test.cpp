#include "core/file_io.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "temp_tree.hpp"

namespace tavio::core {
namespace {

TEST(CreateExclusive, CreatesOnceAndNeverReplaces) {
    testing::TempDir tmp;
    const auto path = tmp / "合同.pdf";
    auto first = create_exclusive(path);
    ASSERT_TRUE(first.file.valid()) << first.error;
    ASSERT_TRUE(write_all(first.file.get(), "first").ok());
    ASSERT_TRUE(first.file.close().ok());

    auto second = create_exclusive(path);
    EXPECT_FALSE(second.file.valid());
    EXPECT_TRUE(second.already_exists);
    auto content = read_whole_file(path);
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(*content, "first");
}

TEST(CreateExclusive, HonoursTheCreationMask) {
    testing::TempDir tmp;
    const mode_t old_mask = ::umask(027);
    auto created = create_exclusive(tmp / "a.txt");
    ::umask(old_mask);
    ASSERT_TRUE(created.file.valid());
    struct stat info {};
    ASSERT_EQ(::stat((tmp / "a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(CreateExclusive, ReportsOtherFailuresWithTheSystemText) {
    testing::TempDir tmp;
    auto created = create_exclusive(tmp / "missing-folder/a.txt");
    EXPECT_FALSE(created.file.valid());
    EXPECT_FALSE(created.already_exists);
    EXPECT_EQ(created.error, "No such file or directory");
}

TEST(ReadWholeFile, ReadsBinaryContentAndReportsMissingFiles) {
    testing::TempDir tmp;
    const std::string bytes("\0\xFF\x01zz", 5);
    testing::write_file(tmp / "b.bin", bytes);
    auto content = read_whole_file(tmp / "b.bin");
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(*content, bytes);
    EXPECT_FALSE(read_whole_file(tmp / "none.bin").ok());
}

}  // namespace
}  // namespace tavio::core
