#pragma once
// Opening a file with the desktop's default application and revealing it in the file
// manager. Programs, scripts and launchers are never opened: a case folder holds
// documents, and running something found there on the user's behalf is not safe.

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace tavio::core {

// Why opening the item would run code (a Chinese sentence), or none when it may be opened.
// Folders may always be opened; they open in the file manager.
std::optional<std::string> refusalToOpen(const std::filesystem::path& path);

// Hands the item to the desktop's default application for its type (a folder goes to the
// file manager). Returns once the request is handed over; the error is the reason.
Result<void> openWithDefaultApplication(const std::filesystem::path& path);

// Asks the file manager to show the item selected in its folder, falling back to opening
// the containing folder when no file manager answers on the session bus.
Result<void> revealInFileManager(const std::filesystem::path& path);

}  // namespace tavio::core
