/*
 * Checks listFiles, which walks a case folder and returns one item per recognised file, sorted by
 * the bytes of the relative path. Each item carries the file name, the slash-separated path below
 * the folder, a client file id that is the SHA-256 hex of that path, a media type chosen by
 * extension, the size and an optional modification time. The tests build real trees in temporary
 * folders, so the walk, the skipping rules, the escaping of names that are not UTF-8 and the
 * failure for a missing folder are all observed through the filesystem.
 */
#include "scanner/file_manifest.hpp"

#include <gtest/gtest.h>

#include "core/digest.hpp"
#include "temp_tree.hpp"

namespace tavio::scanner {
namespace {

namespace fs = std::filesystem;

// Keeps only the paths, in listed order, so order tests can compare a whole vector at once.
std::vector<std::string> relativePaths(const std::vector<LocalFileManifestItem>& items) {
    std::vector<std::string> paths;
    for (const auto& item : items) paths.push_back(item.relativePath);
    return paths;
}

TEST(ListFiles, DescribesEachRecognisedFile) {
    testing::TempDir tmp;
    const fs::path folder = tmp / "甲公司诉乙公司";
    const auto file = testing::writeFile(folder / "证据材料/证据目录.pdf", std::string(48213, 'x'));
    testing::setMtime(file, 1714521600);
    const auto old = testing::writeFile(folder / "notes.MD", "# 笔记");
    testing::setMtime(old, -86400);  // before the epoch

    auto items = listFiles(folder.string());
    ASSERT_TRUE(items.ok()) << items.message();
    ASSERT_EQ(items->size(), 2u);
    // notes.MD comes first because 'n' is below the first byte of the UTF-8 folder name 证据材料.
    const auto& notes = (*items)[0];
    EXPECT_EQ(notes.relativePath, "notes.MD");
    EXPECT_EQ(notes.mimeType, "text/markdown");
    // A modification time before the epoch is reported as absent rather than as a negative number.
    EXPECT_EQ(notes.modifiedAt, std::nullopt);

    const auto& evidence = (*items)[1];
    EXPECT_EQ(evidence.name, "证据目录.pdf");
    EXPECT_EQ(evidence.relativePath, "证据材料/证据目录.pdf");
    EXPECT_EQ(evidence.clientFileId, core::sha256Hex("证据材料/证据目录.pdf"));
    // 64 hex digits means the 32-byte digest at two characters per byte.
    EXPECT_EQ(evidence.clientFileId.size(), 64u);
    EXPECT_EQ(evidence.mimeType, "application/pdf");
    EXPECT_EQ(evidence.sizeBytes, 48213u);
    // The time set above comes back unchanged, in seconds.
    EXPECT_EQ(evidence.modifiedAt, 1714521600);

    // The ids depend on the path below the folder only.
    fs::rename(folder, tmp / "改名后的文件夹");
    auto renamed = listFiles((tmp / "改名后的文件夹").string());
    ASSERT_TRUE(renamed.ok());
    // Index 1 still holds the evidence file because the order depends only on paths below the
    // folder, which the rename leaves alone.
    EXPECT_EQ((*renamed)[1].clientFileId, evidence.clientFileId);
}

TEST(ListFiles, MediaTypesByExtension) {
    struct Case {
        const char* name;
        std::optional<std::string> mime;  // none: not listed
    };
    const Case cases[] = {
        {"a.doc", "application/msword"},
        {"a.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"a.xls", "application/vnd.ms-excel"},
        {"a.XLSX", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"a.ppt", "application/vnd.ms-powerpoint"},
        {"a.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"a.txt", "text/plain"},
        {"a.jpg", "image/jpeg"},
        {"a.JPEG", "image/jpeg"},
        {"a.png", "image/png"},
        {"a.heic", "image/heic"},
        {"a.zip", "application/zip"},
        {"a.rtf", std::nullopt},
        {".pdf", std::nullopt},  // a hidden file named like an extension has none
        {"pdf", std::nullopt},
    };
    // Each case gets its own temporary folder, so the listing holds that one file or nothing.
    // Extensions match in any letter case, as a.XLSX and a.JPEG show.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir tmp;
        testing::writeFile(tmp / c.name);
        auto items = listFiles(tmp.path().string());
        ASSERT_TRUE(items.ok());
        if (c.mime) {
            ASSERT_EQ(items->size(), 1u);
            EXPECT_EQ((*items)[0].mimeType, c.mime);
        } else {
            EXPECT_TRUE(items->empty());
        }
    }
}

TEST(ListFiles, SkipsIgnoredFoldersDeepFilesAndLinks) {
    testing::TempDir tmp;
    const fs::path folder = tmp / "案";
    for (const char* path : {".hidden/a.pdf", "node_modules/b.pdf", "__macosx/c.pdf", "__MACOSX/d.pdf",
                             "1/2/3/4/5/6/seven-deep.pdf", "1/2/3/4/5/six-deep.pdf", "kept.pdf"}) {
        testing::writeFile(folder / path);
    }
    testing::writeFile(tmp / "elsewhere/e.pdf");
    fs::create_symlink(tmp / "elsewhere/e.pdf", folder / "link.pdf");
    fs::create_directory_symlink(tmp / "elsewhere", folder / "linked-folder");
    auto items = listFiles(folder.string());
    ASSERT_TRUE(items.ok());
    // A file under five folders is kept and one under six is dropped. Links to a file and to a
    // folder are both left out, so nothing from elsewhere appears.
    EXPECT_EQ(relativePaths(*items), (std::vector<std::string>{"1/2/3/4/5/six-deep.pdf", "kept.pdf"}));
}

TEST(ListFiles, SortsByteWise) {
    testing::TempDir tmp;
    for (const char* name : {"a.pdf", "B.pdf", "甲.pdf", "b/a.pdf", "b.pdf"}) testing::writeFile(tmp / name);
    auto items = listFiles(tmp.path().string());
    ASSERT_TRUE(items.ok());
    // Plain byte order puts 'B' (0x42) before 'a' (0x61). b.pdf precedes b/a.pdf because '.' is
    // 0x2E and '/' is 0x2F. 甲 starts with a byte above 0x7F and goes last.
    EXPECT_EQ(relativePaths(*items), (std::vector<std::string>{"B.pdf", "a.pdf", "b.pdf", "b/a.pdf", "甲.pdf"}));
}

TEST(ListFiles, RepairedNamesStillComeOutInByteOrder) {
    // Raw bytes walk in one order; the repaired texts sort in another.
    testing::TempDir tmp;
    for (const char* name : {"\xC0.pdf", "甲.pdf", "a\\0.pdf", "a/b.pdf"}) testing::writeFile(tmp / name);
    auto items = listFiles(tmp.path().string());
    ASSERT_TRUE(items.ok());
    // The backslash in a\0.pdf becomes a slash in the relative path, so it sorts next to a/b.pdf
    // ('0' before 'b'). The escaped byte lands after 甲.
    EXPECT_EQ(relativePaths(*items), (std::vector<std::string>{"a/0.pdf", "a/b.pdf", "甲.pdf", "\xEF\x9F\x80.pdf"}));
    EXPECT_EQ((*items)[0].name, "a\\0.pdf");  // the name keeps its backslash
    // The id is hashed from the repaired path, not from the raw name.
    EXPECT_EQ((*items)[0].clientFileId, core::sha256Hex("a/0.pdf"));
}

TEST(ListFiles, NamesThatAreNotUtf8AreEscapedToReadBack) {
    testing::TempDir tmp;
    testing::writeFile(tmp / "\xB0\xB8\xBC\xFE/\xFF.pdf");  // GBK bytes
    auto items = listFiles(tmp.path().string());
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 1u);
    // Each byte becomes U+F700 plus its value (U+F7B0 ...), which reads back exactly.
    const std::string expected = "\xEF\x9E\xB0\xEF\x9E\xB8\xEF\x9E\xBC\xEF\x9F\xBE/\xEF\x9F\xBF.pdf";
    EXPECT_EQ((*items)[0].relativePath, expected);
    // The id hashes the escaped text, so the same raw bytes always give the same id.
    EXPECT_EQ((*items)[0].clientFileId, core::sha256Hex(expected));
}

TEST(ListFiles, EmptyAndMissingFolders) {
    testing::TempDir tmp;
    auto empty = listFiles(tmp.path().string());
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
    testing::writeFile(tmp / "a.pdf");
    // A path that does not exist and a path to a regular file fail with the same message.
    for (const auto& path : {tmp / "missing", tmp / "a.pdf"}) {
        auto missing = listFiles(path.string());
        ASSERT_FALSE(missing.ok());
        EXPECT_EQ(missing.message(), "案件源文件夹不存在，无法同步文件清单。");
    }
}

}  // namespace
}  // namespace tavio::scanner
