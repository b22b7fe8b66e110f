#pragma once
// Reading, saving, opening and revealing files inside registered case folders and the
// Downloads folder. Saving never replaces a file: it picks a free name.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace tavio::commands {

inline constexpr std::uint64_t kMaxReadBytes = 100ULL * 1024 * 1024;

// Replaces characters that are not allowed in file names on common systems, trims, and
// protects reserved device names; refuses names that are empty, "." or "..".
Result<std::string> sanitize_file_name(const std::string& file_name);

// The bytes of a file in scope, as standard base64.
Result<std::string> read_case_file(const std::string& path);

// Writes the decoded bytes into `target_dir` (Downloads when none or empty) under a
// free name; yields the full path written.
Result<std::string> save_case_file(const std::optional<std::string>& target_dir, const std::string& file_name,
                                   const std::string& content_base64);

// Opens the item with its default application, or shows it in the file manager.
Result<void> open_case_path(const std::string& path, bool reveal);

}  // namespace tavio::commands
