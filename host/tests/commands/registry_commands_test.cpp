/*
 * Tests the case-folder checks that createCases runs over selected candidates before it touches
 * the registry. checkCaseFolders is given a table of paths, each paired with either the exact
 * refusal text or nothing when the path is accepted. Each path is placed second, behind a good
 * folder, so a refusal cannot come from the first candidate. TempHome points HOME at a throw-away
 * folder, so the home-based rules and the registry database path both land inside it.
 */
#include "commands/registry_commands.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/digest.hpp"
#include "temp_tree.hpp"

namespace tavio::commands {
namespace {

namespace fs = std::filesystem;

// Each candidate gets a fresh UUID and the same name, role, stage and ready status, so only the
// path and the selected flag differ between candidates.
scanner::CaseCandidate candidate(const std::string& sourcePath, bool selected = true) {
    scanner::CaseCandidate c;
    c.id = core::newUuidV4();
    c.sourcePath = sourcePath;
    c.suggestedName = "甲公司诉乙公司";
    c.role = "原告代理";
    c.stage = "一审";
    c.status = "ready";
    c.selected = selected;
    return c;
}

TEST(CreateCases, ChecksEverySelectedFolderBeforeWriting) {
    testing::TempHome home;
    const fs::path insideHome = home.home() / "案件/甲公司诉乙公司";
    fs::create_directories(insideHome);
    const fs::path besideHome = home.outside("乙公司");
    fs::create_directories(besideHome);
    const auto file = testing::writeFile(home.outside("起诉状.pdf"));
    // These link into the home, into its hidden folder and to /etc. The expected messages name the
    // resolved target rather than the link, so links are resolved before the rules are applied.
    fs::create_directory_symlink(home.home(), home.outside("家的链接"));
    fs::create_directories(home.home() / ".ssh");
    fs::create_directory_symlink(home.home() / ".ssh", home.outside("钥匙的链接"));
    fs::create_directory_symlink("/etc", home.outside("系统的链接"));

    struct Case {
        const char* label;
        std::string path;
        std::string message;  // empty: accepted
    };
    // The missing-folder message repeats the path with its ".." left as given, while /proc/self is
    // reported as /proc/<this pid>, the target of that link.
    const Case cases[] = {
        {"a folder inside the home", insideHome.string(), ""},
        {"a folder beside the home", besideHome.string() + "/", ""},
        {"the home itself", home.home().string(), "案件文件夹范围过大，请选择具体的案件目录"},
        {"the home through a link", home.outside("家的链接").string(), "案件文件夹范围过大，请选择具体的案件目录"},
        {"a folder above the home", home.home().parent_path().string(), "案件文件夹范围过大，请选择具体的案件目录"},
        {"the file-system root", "/", "不能把文件系统根目录登记为案件文件夹"},
        {"a file", file.string(), "案件路径不是文件夹：" + file.string()},
        {"a missing folder", "/srv/没有/../没有这个案件", "案件文件夹不存在：/srv/没有/../没有这个案件"},
        {"a system folder", "/etc", "不能使用系统文件夹：/etc，请选择具体的案件目录"},
        {"inside a system folder", "/usr/share", "不能使用系统文件夹：/usr/share，请选择具体的案件目录"},
        {"the kernel's files", "/proc/self", "不能使用系统文件夹：/proc/" + std::to_string(::getpid()) + "，请选择具体的案件目录"},
        {"a link to a system folder", home.outside("系统的链接").string(), "不能使用系统文件夹：/etc，请选择具体的案件目录"},
        {"a hidden folder of the home", (home.home() / ".ssh").string(),
         "不能使用主目录下的隐藏文件夹：" + (home.home() / ".ssh").string() + "，请选择具体的案件目录"},
        {"a link to a hidden folder", home.outside("钥匙的链接").string(),
         "不能使用主目录下的隐藏文件夹：" + (home.home() / ".ssh").string() + "，请选择具体的案件目录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A good folder first: the checks stop at the first failure, whatever its position.
        auto checked = checkCaseFolders({candidate(besideHome.string()), candidate(c.path)});
        if (c.message.empty()) {
            EXPECT_TRUE(checked.ok()) << checked.message();
        } else {
            ASSERT_FALSE(checked.ok());
            EXPECT_EQ(checked.message(), c.message);
        }
    }
    // A refused folder stops the whole call before the registry is opened.
    auto refused = createCases({candidate(besideHome.string()), candidate(home.home().string())});
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(fs::exists(home.database()));  // every call above stopped before the registry
}

TEST(CreateCases, UnselectedFoldersAreNotCheckedAndThePathIsStoredAsSent) {
    testing::TempHome home;
    const fs::path folder = home.outside("甲公司诉乙公司");
    fs::create_directories(folder);
    // Any normalisation would remove the trailing "/./", so comparing the stored path byte for
    // byte shows that it is kept as sent.
    const std::string asSent = folder.string() + "/./";
    auto result = createCases({candidate(asSent), candidate("/", false)});
    ASSERT_TRUE(result.ok()) << result.message();
    // The selected folder is created, and the unselected "/" is only counted as skipped even
    // though the checks would refuse it as the root.
    EXPECT_EQ(result->created, 1u);
    EXPECT_EQ(result->skipped, 1u);
    EXPECT_EQ(result->cases.at(0).sourcePath, asSent);
}

}  // namespace
}  // namespace tavio::commands
