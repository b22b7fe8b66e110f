#pragma once
// Which paths the file commands may touch: only those inside a registered case folder
// or the user's Downloads folder, judged after symbolic links are resolved; listing may
// also look below a folder the user chose in this run, so that an import can show a folder's
// files before it is registered. System folders are never in scope.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.hpp"
#include "core/result.hpp"

namespace tavio::commands {

inline constexpr const char* kOutOfScopeMessage = "路径不在任何已登记案件的文件夹内";

// A canonical path and the allowed root it lies in.
struct ScopedPath {
    std::filesystem::path root;
    std::filesystem::path path;
};

// The message refusing a system folder (/etc, /proc, ~/.ssh, ...) or anything inside
// one, for a canonical path; nothing for an ordinary folder. The home folder and the
// file-system root themselves are judged by the registration checks.
std::optional<std::string> systemFolderRefusal(const std::filesystem::path& canonical);

// Canonical folders of the registered cases that still exist and are not system
// folders, and Downloads when it exists. Recomputed on every call: the registry may
// have changed in between.
Result<std::vector<std::filesystem::path>> allowedRoots();

// The canonical form of `path` with its root when it lies inside an allowed root, else
// the message.
Result<ScopedPath> resolveInScope(const std::string& path);

// The canonical form of `path` when it lies inside an allowed root, else the message.
Result<std::filesystem::path> ensureCaseScoped(const std::string& path);

// Opens a scoped path below its root without following any link, so a path swapped
// for a link after the check cannot lead out; the messages are those of the check.
Result<core::FileDescriptor> openInScope(const ScopedPath& scoped, int flags, const std::string& failure);

// The canonical folder when it may be listed: inside an allowed root or a folder the
// user chose in this run (core/chosen_folders.hpp), and not a system folder.
Result<std::filesystem::path> ensureListable(const std::string& folder);

}  // namespace tavio::commands
