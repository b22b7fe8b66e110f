#pragma once
// Which paths the file commands may touch: only those inside a registered case folder
// or the user's Downloads folder, judged after symbolic links are resolved.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace tavio::commands {

// Canonical folders of the registered cases that still exist, and Downloads when it
// exists. Recomputed on every call: the registry may have changed in between.
Result<std::vector<std::filesystem::path>> allowedRoots();

// The canonical form of `path` when it lies inside an allowed root, else the message.
Result<std::filesystem::path> ensureCaseScoped(const std::string& path);

}  // namespace tavio::commands
