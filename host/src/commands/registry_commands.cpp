#include "commands/registry_commands.hpp"

#include <sys/stat.h>

#include "core/paths.hpp"
#include "core/user_folders.hpp"
#include "store/registry.hpp"

namespace tavio::commands {

Result<void> check_case_folders(const std::vector<scanner::CaseCandidate>& candidates) {
    std::optional<std::filesystem::path> home;
    if (auto folder = core::home_folder()) {
        if (auto resolved = core::canonical_path(*folder)) home = std::move(*resolved);
    }
    for (const auto& c : candidates) {
        if (!c.selected) continue;
        auto folder = core::canonical_path(c.source_path);
        if (!folder) return fail("案件文件夹不存在：" + c.source_path);
        struct stat info {};
        if (::stat(folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return fail("案件路径不是文件夹：" + c.source_path);
        }
        if (*folder == folder->root_path()) return fail("不能把文件系统根目录登记为案件文件夹");
        if (home && core::is_within(*home, *folder)) return fail("案件文件夹范围过大，请选择具体的案件目录");
    }
    return {};
}

Result<store::ImportCommitResult> create_cases(const std::vector<scanner::CaseCandidate>& candidates) {
    if (auto checked = check_case_folders(candidates); !checked) return checked.error();
    return store::create_or_update_cases(candidates);
}

}  // namespace tavio::commands
