/*
 * Tests the file commands directly: ensureCaseScoped deciding which paths lie inside a registered
 * case folder or Downloads, readCaseFile returning base64 within the size limit, saveCaseFile
 * choosing an unused numbered name and refusing bad input before writing, sanitizeFileName, and
 * openCasePath refusals. The CaseFiles fixture registers one case folder through createCases in
 * SetUp, so every test starts inside a fresh TempHome with that folder in scope. Several tests
 * race a thread or fork a child to show what single calls cannot: a file swapped for a link
 * mid-read, concurrent saves of one name, and a write cut short by a file-size limit.
 */
#include "commands/file_commands.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include "commands/case_scope.hpp"
#include "commands/registry_commands.hpp"
#include "core/digest.hpp"
#include "temp_tree.hpp"

namespace tavio::commands {
namespace {

namespace fs = std::filesystem;

// A throw-away home with one registered case folder beside it.
class CaseFiles : public ::testing::Test {
protected:
    // Registration runs through createCases, and ASSERT_TRUE stops the test at once if it fails,
    // so no test runs without its case folder.
    void SetUp() override {
        caseFolder = home.outside("a/case");
        fs::create_directories(caseFolder);
        scanner::CaseCandidate c;
        c.id = core::newUuidV4();
        c.sourcePath = caseFolder.string();
        c.suggestedName = "甲公司诉乙公司";
        c.role = "原告代理";
        c.stage = "一审";
        c.status = "ready";
        c.selected = true;
        ASSERT_TRUE(createCases({c}).ok());
    }

    // Lists only the folder's direct entries, not its subfolders; the tests compare these sets
    // before and after to prove nothing was created.
    static std::set<std::string> namesIn(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    testing::TempHome home;
    fs::path caseFolder;
};

TEST_F(CaseFiles, OnlyPathsInsideRegisteredFoldersOrDownloadsAreInScope) {
    testing::writeFile(caseFolder / "证据/合同.pdf", "合同");
    testing::writeFile(home.outside("a/case-old/x.pdf"));
    testing::writeFile(home.outside("secret/key.txt"));
    testing::writeFile(home.downloads() / "下载的.pdf");
    // A link inside the case pointing out, and below a link from outside pointing into the case;
    // scope follows where each resolves.
    fs::create_symlink(home.outside("secret/key.txt"), caseFolder / "外链.txt");
    fs::create_directory_symlink(caseFolder, home.outside("通往案件"));

    struct Case {
        const char* label;
        fs::path path;
        std::string message;  // empty: in scope
    };
    // The case-old sibling shows that containment is compared by path component, since "a/case" is
    // a string prefix of "a/case-old". A missing file and an empty path both get the
    // does-not-exist message.
    const Case cases[] = {
        {"a file in the case", caseFolder / "证据/合同.pdf", ""},
        {"the case folder itself", caseFolder, ""},
        {"dots that stay inside", caseFolder / "证据/../证据/合同.pdf", ""},
        {"through a link into the case", home.outside("通往案件/证据/合同.pdf"), ""},
        {"the Downloads folder", home.downloads() / "下载的.pdf", ""},
        {"a sibling whose name extends the case's", home.outside("a/case-old/x.pdf"), "路径不在任何已登记案件的文件夹内"},
        {"a link inside the case pointing out", caseFolder / "外链.txt", "路径不在任何已登记案件的文件夹内"},
        {"dots that climb out", caseFolder / "../../secret/key.txt", "路径不在任何已登记案件的文件夹内"},
        {"the folder above the case", home.outside("a"), "路径不在任何已登记案件的文件夹内"},
        {"a missing file", caseFolder / "没有.pdf", "路径不存在，源文件可能已移动或删除"},
        {"an empty path", "", "路径不存在，源文件可能已移动或删除"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto scoped = ensureCaseScoped(c.path.string());
        if (c.message.empty()) {
            EXPECT_TRUE(scoped.ok()) << scoped.message();
        } else {
            ASSERT_FALSE(scoped.ok());
            EXPECT_EQ(scoped.message(), c.message);
        }
    }
}

TEST_F(CaseFiles, ReadingYieldsBase64AndRespectsTheSizeLimit) {
    testing::writeFile(caseFolder / "a.txt", "合同");
    auto small = readCaseFile((caseFolder / "a.txt").string());
    ASSERT_TRUE(small.ok()) << small.message();
    EXPECT_EQ(*small, core::base64Encode("合同"));

    // resize_file gives the file its size without writing data, so the limit can be tested without
    // writing 100 MiB of content.
    const auto makeSparse = [&](const char* name, std::uintmax_t size) {
        testing::writeFile(caseFolder / name, "");
        fs::resize_file(caseFolder / name, size);
        return (caseFolder / name).string();
    };
    auto limit = readCaseFile(makeSparse("limit.pdf", kMaxFileBytes));
    ASSERT_TRUE(limit.ok()) << limit.message();
    // Base64 length is 4 * ceil(n / 3), computed as (n + 2) / 3 * 4; for example 3 bytes give 4
    // characters and 4 bytes give 8.
    EXPECT_EQ(limit->size(), (kMaxFileBytes + 2) / 3 * 4);
    auto over = readCaseFile(makeSparse("over.pdf", kMaxFileBytes + 1));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.message(), "文件超过 100MB，暂不支持上传");

    // A folder in scope is still refused, because only regular files are read.
    auto folder = readCaseFile(caseFolder.string());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.message(), "路径不是文件");
}

// A file swapped for a link to a secret between the check and the read: what is read is
// what was opened below the case folder, so the secret never comes back.
TEST_F(CaseFiles, AFileSwappedForALinkIsNeverFollowed) {
    const auto secret = testing::writeFile(home.outside("secret/key.txt"), "SECRET");
    const auto target = caseFolder / "合同.txt";
    testing::writeFile(target, "合同");
    std::atomic<bool> done = false;
    // The swapper keeps renaming either a link to the secret or a fresh regular file over the
    // target; each rename replaces the target in one step.
    std::thread swapper([&] {
        const auto link = caseFolder / "link.tmp";
        const auto file = caseFolder / "file.tmp";
        // Each state is held a moment so that, on a busy machine too, reads meet both.
        while (!done) {
            fs::create_symlink(secret, link);
            fs::rename(link, target);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            testing::writeFile(file, "合同");
            fs::rename(file, target);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    // At least 3,000 reads, and more until one has met the file, for at most 30 seconds.
    int read = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop runs at least 3000 times, then keeps going while no read has succeeded, stopping at
    // the deadline.
    for (int i = 0; i < 3000 || (read == 0 && std::chrono::steady_clock::now() < deadline);
         ++i) {
        auto content = readCaseFile(target.string());
        // Reads that meet the link may fail, but any read that succeeds must return the file's
        // content and never the secret.
        if (content.ok()) {
            ++read;
            EXPECT_EQ(*content, core::base64Encode("合同"));
        }
    }
    done = true;
    swapper.join();
    // At least one successful read shows that the race was exercised and not merely refused every
    // time.
    EXPECT_GT(read, 0);
}

TEST_F(CaseFiles, SavingRefusesContentOverTheSizeLimit) {
    // Base64 of one byte over 100 MiB; refused before anything is decoded or created.
    std::string content((kMaxFileBytes + 1 + 2) / 3 * 4, 'A');
    auto saved = saveCaseFile(caseFolder.string(), "大文件.pdf", content);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.message(), "文件超过 100MB，无法保存");
    // An empty case folder shows that the refusal came before any file was created.
    EXPECT_TRUE(fs::is_empty(caseFolder));
}

TEST_F(CaseFiles, FilesOfADeletedCaseFolderAreGone) {
    const auto file = testing::writeFile(caseFolder / "a.pdf");
    // Removing the registered folder on disk leaves its files unreachable, and reading one reports
    // them as missing.
    fs::remove_all(caseFolder);
    auto read = readCaseFile(file.string());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.message(), "路径不存在，源文件可能已移动或删除");
}

TEST_F(CaseFiles, SavingNeverReplacesAFile) {
    const std::string content = core::base64Encode("%PDF-1.7");
    std::vector<std::string> saved;
    for (int i = 0; i < 3; ++i) {
        // Each save of the same name returns the path it actually used, so a later save never
        // overwrites an earlier one.
        auto path = saveCaseFile(caseFolder.string(), "合同.pdf", content);
        ASSERT_TRUE(path.ok()) << path.message();
        saved.push_back(*path);
    }
    EXPECT_EQ(saved, (std::vector<std::string>{(caseFolder / "合同.pdf").string(), (caseFolder / "合同（1）.pdf").string(),
                                               (caseFolder / "合同（2）.pdf").string()}));
    // The third copy holds the full decoded content under its numbered name.
    std::ifstream in(saved[2], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF-1.7");
}

TEST_F(CaseFiles, ConcurrentSavesOfOneNameTakeDifferentNames) {
    constexpr int kSavers = 6;
    std::vector<std::string> paths(kSavers);
    std::vector<std::thread> savers;
    for (int i = 0; i < kSavers; ++i) {
        savers.emplace_back([&, i] {
            // Each thread writes different content; the results hold six distinct paths and the
            // folder holds six files only if no two saves claimed one name.
            auto path = saveCaseFile(caseFolder.string(), "答辩状.docx", core::base64Encode(std::to_string(i)));
            // A failed save stores its message, so failures with the same text would shrink the
            // set and fail the test.
            paths[i] = path.ok() ? *path : path.message();
        });
    }
    for (auto& saver : savers) saver.join();
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), static_cast<std::size_t>(kSavers));
    EXPECT_EQ(namesIn(caseFolder).size(), static_cast<std::size_t>(kSavers));
}

TEST_F(CaseFiles, TargetFolderDefaultsToDownloads) {
    const std::string content = core::base64Encode("x");
    // Both no target and an empty target fall back to Downloads, and the second save there is
    // numbered （1）.
    for (const std::optional<std::string>& target : {std::optional<std::string>{}, std::optional<std::string>("")}) {
        auto path = saveCaseFile(target, "答复.docx", content);
        ASSERT_TRUE(path.ok()) << path.message();
        EXPECT_EQ(fs::path(*path).parent_path(), home.downloads());
    }
    EXPECT_EQ(namesIn(home.downloads()), (std::set<std::string>{"答复.docx", "答复（1）.docx"}));

    // With Downloads gone, the default target is reported as missing rather than created.
    fs::remove_all(home.downloads());
    auto missing = saveCaseFile(std::nullopt, "答复.docx", content);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "目标目录不存在");
}

TEST_F(CaseFiles, SavingRefusesBadTargetsNamesAndContentBeforeCreatingAnything) {
    testing::writeFile(caseFolder / "a.pdf");
    fs::create_directories(home.outside("elsewhere"));
    struct Case {
        const char* label;
        std::optional<std::string> target;
        std::string name;
        std::string content;
        std::string message;
    };
    const std::string good = core::base64Encode("x");
    // " .. " is refused as a trimmed name of two dots. In "not base64!" the fourth character,
    // counted from 1, is the space, and "eA" has length 2, which is not a multiple of 4.
    const Case cases[] = {
        {"target outside every case", home.outside("elsewhere").string(), "a.txt", good, "路径不在任何已登记案件的文件夹内"},
        {"target is a file", (caseFolder / "a.pdf").string(), "a.txt", good, "目标目录不存在"},
        {"name of two dots", caseFolder.string(), " .. ", good, "文件名非法"},
        {"blank name", caseFolder.string(), "  ", good, "文件名非法"},
        {"not base64", caseFolder.string(), "b.txt", "not base64!", "base64 数据非法：第 4 个字符不是 base64 字符"},
        {"unpadded base64", caseFolder.string(), "b.txt", "eA", "base64 数据非法：长度不是 4 的倍数"},
    };
    const auto before = namesIn(caseFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto saved = saveCaseFile(c.target, c.name, c.content);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.message(), c.message);
    }
    // The case folder and the outside folder are unchanged after every refusal, including the ones
    // about content.
    EXPECT_EQ(namesIn(caseFolder), before);
    EXPECT_TRUE(fs::is_empty(home.outside("elsewhere")));
}

TEST(SanitizeFileName, ReplacesForbiddenCharactersAndGuardsDeviceNames) {
    struct Case {
        std::string input;
        std::string output;
    };
    // Each forbidden character becomes an underscore and outer spaces are trimmed. A device stem,
    // matched in any case, gets a leading underscore; COM10 is not such a name, and "con.tar.gz"
    // keeps its name because only the text before the last dot is the stem.
    const Case cases[] = {
        {"a/b:c?.txt", "a_b_c_.txt"},
        {"\"*<>|\\.pdf", "______.pdf"},
        {"  合同.pdf  ", "合同.pdf"},
        {"CON.txt", "_CON.txt"},
        {"con", "_con"},
        {"Lpt9.tar", "_Lpt9.tar"},
        {"COM10.txt", "COM10.txt"},
        {"con.tar.gz", "con.tar.gz"},  // the stem is "con.tar"
        {"a\tb.txt", "a\tb.txt"},      // control characters inside stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto name = sanitizeFileName(c.input);
        ASSERT_TRUE(name.ok());
        EXPECT_EQ(*name, c.output);
    }
    // A name that is empty, or only dots and blanks after trimming, is refused; a lone tab counts
    // as blank.
    for (const char* bad : {"", ".", "..", " .. ", "\t"}) {
        auto name = sanitizeFileName(bad);
        ASSERT_FALSE(name.ok()) << bad;
        EXPECT_EQ(name.message(), "文件名非法");
    }
}

TEST_F(CaseFiles, NumberedNamesKeepTheExtensionAfterTheNumber) {
    struct Case {
        const char* name;
        const char* second;
    };
    // The number goes before the last extension only, and ".hidden", having nothing after its
    // leading dot, takes the number at its end.
    const Case cases[] = {
        {"卷宗.tar.gz", "卷宗.tar（1）.gz"},
        {"说明", "说明（1）"},
        {".hidden", ".hidden（1）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty content is valid base64 for zero bytes, so these saves create empty files.
        ASSERT_TRUE(saveCaseFile(caseFolder.string(), c.name, "").ok());
        auto second = saveCaseFile(caseFolder.string(), c.name, "");
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(fs::path(*second).filename().string(), c.second);
    }
}

// A write that fails half-way leaves no truncated copy that looks like a document.
TEST_F(CaseFiles, AFailedWriteReportsTheErrorAndLeavesNoFile) {
    const std::string target = caseFolder.string();
    const std::string content = core::base64Encode(std::string(64 * 1024, 'x'));
    // Forking confines the file-size limit set below to the child, so the test runner keeps
    // writing normally.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, writing past the limit fails with "File too large" instead of
        // killing the child, so saveCaseFile can report the error.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 4096-byte cap is well under the 64 KiB being saved, so the write fails part-way
        // through.
        struct rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto saved = saveCaseFile(target, "大文件.pdf", content);
        ::_exit(!saved.ok() && saved.message() == "写入文件失败：File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child exits 0 only if the save failed with exactly that message; the parent then checks
    // that no partial file is left behind.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(caseFolder / "大文件.pdf"));
}

TEST_F(CaseFiles, OpeningChecksScopeAndRefusesPrograms) {
    const auto script = testing::writeFile(caseFolder / "安装.sh", "#!/bin/sh\n");
    const auto outside = testing::writeFile(home.outside("elsewhere/a.pdf"));
    struct Case {
        fs::path path;
        bool reveal;
        std::string message;
    };
    // A script is refused even though it lies inside the case. Scope is enforced whether the path
    // is opened or revealed, and a missing path in the case folder gets the does-not-exist
    // message.
    const Case cases[] = {
        {script, false, "打开失败：出于安全考虑，不打开程序、脚本或启动器文件"},
        {outside, false, "路径不在任何已登记案件的文件夹内"},
        {outside, true, "路径不在任何已登记案件的文件夹内"},
        {caseFolder / "没有.pdf", true, "路径不存在，源文件可能已移动或删除"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto opened = openCasePath(c.path.string(), c.reveal);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.message(), c.message);
    }
}

}  // namespace
}  // namespace tavio::commands
