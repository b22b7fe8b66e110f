#pragma once
// The list of a case folder's recognised files with stable identifiers: the same
// relative path always gets the same id, whatever the folder itself is called.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "scanner/records.hpp"

namespace tavio::scanner {

// The body of `listCaseFiles`: sorted by relative path, byte-wise.
Result<std::vector<LocalFileManifestItem>> listFiles(const std::filesystem::path& folder);

}  // namespace tavio::scanner
