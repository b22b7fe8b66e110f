#pragma once
// The per-user folders of the freedesktop conventions: home, application data and
// Downloads. Each is read afresh from the environment (HOME, XDG_*) on every call.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace tavio::core {

// Names the application data folder and the registry's place in it.
inline constexpr std::string_view kApplicationIdentifier = "cn.tavio.desktop";

// $HOME, or the home folder of the user database when HOME is unset or not absolute.
Result<std::filesystem::path> homeFolder();

// $XDG_DATA_HOME/cn.tavio.desktop, by default ~/.local/share/cn.tavio.desktop.
Result<std::filesystem::path> applicationDataFolder();

// XDG_DOWNLOAD_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (by default ~/.config), else
// ~/Downloads. The folder need not exist.
Result<std::filesystem::path> downloadsFolder();

}  // namespace tavio::core
