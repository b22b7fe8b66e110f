/*
 * Tests refusalToOpen, which returns a refusal message for files that could run as programs and
 * none for documents and folders. It also checks that openWithDefaultApplication fails with that
 * same message. Each case writes a file with chosen content and permission bits. The table shows
 * that a refusal can come from the extension, from the content, or from an executable bit on a
 * file with no recognised document type.
 */
#include "core/desktop_launch.hpp"

#include <gtest/gtest.h>

#include "temp_tree.hpp"

namespace tavio::core {
namespace {

namespace fs = std::filesystem;

TEST(RefusalToOpen, RefusesProgramsScriptsAndLaunchers) {
    struct Case {
        const char* name;
        std::string content;
        fs::perms mode;
        bool refused;
    };
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    const auto rwx = rw | fs::perms::owner_exec;
    // The explicit length of 20 keeps the embedded zero bytes, which construction from the bare
    // literal would cut off at the first zero.
    const std::string elf("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0", 20);
    // The zip header that is allowed for a .docx is refused for a .jar, and an upper-case .EXE is
    // refused, so in those cases the extension decides.
    const Case cases[] = {
        {"判决书.pdf", "%PDF-1.7\n", rw, false},
        {"代理词.docx", "PK\x03\x04", rw, false},
        {"笔记.txt", "开庭时间", rw, false},
        {"照片.JPG", "\xFF\xD8\xFF", rw, false},
        // Copied from a FAT or NTFS drive: every file carries the executable bit.
        {"判决书带执行位.pdf", "%PDF-1.7\n", rwx, false},
        {"证据照片带执行位.jpg", "\xFF\xD8\xFF", rwx, false},
        {"run", "#!/bin/sh\necho hi\n", rwx, true},
        {"无扩展名带执行位", std::string("\x01\x02\x03\x00\xfe", 5), rwx, true},
        {"启动.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n", rw, true},
        {"install.sh", "echo hi\n", rw, true},
        {"工具.AppImage", "x", rw, true},
        {"setup.EXE", "MZ", rw, true},
        {"a.bat", "echo", rw, true},
        {"a.cmd", "echo", rw, true},
        {"tool.jar", "PK\x03\x04", rw, true},
        {"script.py", "print(1)\n", rw, true},
        {"无扩展名脚本", "#!/bin/sh\nrm -rf ~\n", rw, true},   // recognised by its content
        {"无扩展名程序", elf, rw, true},                       // an ELF binary without its bit
    };
    testing::TempDir tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = testing::writeFile(tmp / c.name, c.content);
        // Permissions are set after writing because writeFile creates the file with the default
        // mode.
        fs::permissions(path, c.mode);
        const auto refusal = refusalToOpen(path);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(*refusal, "出于安全考虑，不打开程序、脚本或启动器文件");
            // Opening refuses before any application is looked up.
            auto opened = openWithDefaultApplication(path);
            ASSERT_FALSE(opened.ok());
            EXPECT_EQ(opened.message(), *refusal);
        }
    }
}

// Folders are not refused, even one whose name ends like a script.
TEST(RefusalToOpen, AllowsFoldersWhateverTheirNames) {
    testing::TempDir tmp;
    fs::create_directories(tmp / "材料.sh");
    EXPECT_FALSE(refusalToOpen(tmp / "材料.sh").has_value());
    EXPECT_FALSE(refusalToOpen(tmp.path()).has_value());
}

}  // namespace
}  // namespace tavio::core
