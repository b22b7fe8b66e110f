#include "commands/case_scope.hpp"

#include "core/paths.hpp"
#include "core/user_folders.hpp"
#include "store/registry.hpp"

namespace tavio::commands {

Result<std::vector<std::filesystem::path>> allowed_roots() {
    auto cases = store::read_cases();
    if (!cases) return cases.error();
    std::vector<std::filesystem::path> roots;
    for (const auto& c : *cases) {
        if (auto folder = core::canonical_path(c.source_path)) roots.push_back(std::move(*folder));
    }
    if (auto downloads = core::downloads_folder()) {
        if (auto folder = core::canonical_path(*downloads)) roots.push_back(std::move(*folder));
    }
    return roots;
}

Result<std::filesystem::path> ensure_case_scoped(const std::string& path) {
    auto resolved = core::canonical_path(std::filesystem::path(path));
    if (!resolved) return fail("路径不存在，源文件可能已移动或删除");
    auto roots = allowed_roots();
    if (!roots) return roots.error();
    for (const auto& root : *roots) {
        if (core::is_within(*resolved, root)) return resolved;
    }
    return fail("路径不在任何已登记案件的文件夹内");
}

}  // namespace tavio::commands
