#pragma once
// Reading, saving, opening and revealing files inside registered case folders and the
// Downloads folder. Saving never replaces a file: it picks a free name.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace tavio::commands {

// The largest file read or saved: 100 MiB, exactly 100 MiB allowed.
inline constexpr std::uint64_t kMaxFileBytes = 100ULL * 1024 * 1024;

// Replaces characters that are not allowed in file names on common systems, trims, and
// protects reserved device names; refuses names that are empty, "." or "..".
Result<std::string> sanitizeFileName(const std::string& fileName);

// The bytes of a file in scope, as standard base64.
Result<std::string> readCaseFile(const std::string& path);

// Writes the decoded bytes into `targetDir` (Downloads when none or empty) under a
// free name; yields the full path written.
Result<std::string> saveCaseFile(const std::optional<std::string>& targetDir, const std::string& fileName,
                                 const std::string& contentBase64);

// Opens the item with its default application, or shows it in the file manager.
Result<void> openCasePath(const std::string& path, bool reveal);

}  // namespace tavio::commands
