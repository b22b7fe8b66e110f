#pragma once
// Folders the user chose in this run of the program: picked in the folder dialog or
// scanned for cases. Listing a folder's files may look below them before the folder is
// registered (linking and importing count a folder's files first).

#include <filesystem>

namespace tavio::core {

// Remembers the folder by its canonical form; a path that does not resolve is ignored.
void rememberChosenFolder(const std::filesystem::path& folder);

// True when the canonical path is a chosen folder or lies below one.
bool isInChosenFolder(const std::filesystem::path& canonical);

}  // namespace tavio::core
