#include "commands/registry_commands.hpp"

#include <sys/stat.h>

#include "commands/case_scope.hpp"
#include "core/paths.hpp"
#include "core/user_folders.hpp"
#include "store/registry.hpp"

namespace tavio::commands {

Result<void> checkCaseFolders(const std::vector<scanner::CaseCandidate>& candidates) {
    std::optional<std::filesystem::path> home;
    if (auto folder = core::homeFolder()) {
        if (auto resolved = core::canonicalPath(*folder)) home = std::move(*resolved);
    }
    for (const auto& c : candidates) {
        if (!c.selected) continue;
        auto folder = core::canonicalPath(core::pathFromText(c.sourcePath));
        if (!folder) return fail("案件文件夹不存在：" + c.sourcePath);
        struct stat info {};
        if (::stat(folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return fail("案件路径不是文件夹：" + c.sourcePath);
        }
        if (*folder == folder->root_path()) return fail("不能把文件系统根目录登记为案件文件夹");
        if (home && core::isWithin(*home, *folder)) return fail("案件文件夹范围过大，请选择具体的案件目录");
        // Links to a system folder are judged by where they lead (the canonical path).
        if (auto refusal = systemFolderRefusal(*folder)) return fail(*refusal + "，请选择具体的案件目录");
    }
    return {};
}

Result<store::ImportCommitResult> createCases(const std::vector<scanner::CaseCandidate>& candidates) {
    if (auto checked = checkCaseFolders(candidates); !checked) return checked.error();
    return store::createOrUpdateCases(candidates);
}

}  // namespace tavio::commands
