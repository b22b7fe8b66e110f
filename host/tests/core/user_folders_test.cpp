/*
 * Tests how the application data folder and the Downloads folder are found from HOME,
 * XDG_DATA_HOME, XDG_CONFIG_HOME and the user-dirs.dirs file. ScopedEnv sets each variable for one
 * case and restores it afterwards, so one case cannot leak into the next.
 */
#include "core/user_folders.hpp"

#include <gtest/gtest.h>

#include "temp_tree.hpp"

namespace tavio::core {
namespace {

using testing::ScopedEnv;

TEST(ApplicationDataFolder, FollowsXdgDataHomeWhenAbsolute) {
    struct Case {
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    // XDG_DATA_HOME is used only when it is absolute. An unset, empty or relative value falls back
    // to HOME/.local/share, and the application folder name is appended in every case.
    const Case cases[] = {
        {std::nullopt, "/home/甲/.local/share/cn.tavio.desktop"},
        {"/data", "/data/cn.tavio.desktop"},
        {"relative/data", "/home/甲/.local/share/cn.tavio.desktop"},  // relative values are ignored
        {"", "/home/甲/.local/share/cn.tavio.desktop"},
    };
    ScopedEnv home("HOME", "/home/甲");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdgDataHome.value_or("(unset)"));
        ScopedEnv data("XDG_DATA_HOME", c.xdgDataHome);
        auto folder = applicationDataFolder();
        ASSERT_TRUE(folder.ok()) << folder.message();
        EXPECT_EQ(*folder, c.expected);
    }
}

TEST(DownloadsFolder, ReadsUserDirsFileElseDefaultsToHomeDownloads) {
    struct Case {
        const char* label;
        std::optional<std::string> userDirs;  // content of user-dirs.dirs, none: no file
        std::string expected;                  // relative to the home, or absolute
    };
    // The parser expands "$HOME" and skips comment lines. It turns a backslash-escaped quote into
    // a plain quote. A value that is the home itself, or that is relative, is ignored in favour of
    // HOME/Downloads.
    const Case cases[] = {
        {"no file", std::nullopt, "Downloads"},
        {"home-relative", "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n", "下载"},
        {"absolute", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"/srv/incoming\"\n", "/srv/incoming"},
        {"disabled entry falls back", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "Downloads"},
        {"relative value is not valid", "XDG_DOWNLOAD_DIR=\"Downloads2\"\n", "Downloads"},
        {"commented out", "#XDG_DOWNLOAD_DIR=\"$HOME/x\"\n", "Downloads"},
        {"escaped quote", "XDG_DOWNLOAD_DIR=\"$HOME/a\\\"b\"\n", "a\"b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testing::TempDir tmp;
        ScopedEnv home("HOME", tmp.path().string());
        // With XDG_CONFIG_HOME unset, the file is read from HOME/.config.
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        if (c.userDirs) testing::writeFile(tmp / ".config/user-dirs.dirs", *c.userDirs);
        auto folder = downloadsFolder();
        ASSERT_TRUE(folder.ok()) << folder.message();
        // Absolute expectations are compared as given; relative ones are joined to the temporary
        // home.
        EXPECT_EQ(*folder, c.expected.front() == '/' ? std::filesystem::path(c.expected) : tmp / c.expected);
    }
}

TEST(DownloadsFolder, ReadsTheFileFromXdgConfigHome) {
    testing::TempDir tmp;
    ScopedEnv home("HOME", (tmp / "home").string());
    // The file is read from XDG_CONFIG_HOME, while $HOME inside it still expands to HOME.
    ScopedEnv config("XDG_CONFIG_HOME", (tmp / "cfg").string());
    testing::writeFile(tmp / "cfg/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    auto folder = downloadsFolder();
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(*folder, tmp / "home/Incoming");
}

}  // namespace
}  // namespace tavio::core
