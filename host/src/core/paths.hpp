#pragma once
// Path helpers: canonical resolution, component-wise containment, display texts.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavio::core {

// The path's bytes as UTF-8 text (for messages and JSON); bytes that are not UTF-8 are
// escaped so that `pathFromText` gives the same path back.
std::string pathText(const std::filesystem::path& path);

// The path a text names: the inverse of `pathText`.
std::filesystem::path pathFromText(std::string_view text);

// Absolute, symbolic links resolved, no "." or ".." parts. The error is the system's text.
Result<std::filesystem::path> canonicalPath(const std::filesystem::path& path);

// True when `path` is `root` or lies below it, compared component by component, so
// /a/case-old is not inside /a/case. Both should be canonical.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root);

// The last component of the path as raw bytes, ignoring trailing separators; none for
// a path that has no name of its own ("/", "", "..", ".").
std::optional<std::string> lastComponent(const std::filesystem::path& path);

}  // namespace tavio::core
