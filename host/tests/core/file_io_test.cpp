#include "core/file_io.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

    auto second = createExclusive(path);
    EXPECT_FALSE(second.file.valid());
    EXPECT_TRUE(second.alreadyExists);
    auto content = readWholeFile(path);
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(*content, "first");
}

TEST(CreateExclusive, HonoursTheCreationMask) {
    testing::TempDir tmp;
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
    const std::string bytes("\0\xFF\x01zz", 5);
    testing::writeFile(tmp / "b.bin", bytes);
    auto content = readWholeFile(tmp / "b.bin");
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(*content, bytes);
    EXPECT_FALSE(readWholeFile(tmp / "none.bin").ok());
}

}  // namespace
}  // namespace tavio::core
