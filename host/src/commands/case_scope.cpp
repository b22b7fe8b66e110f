#include "commands/case_scope.hpp"

#include "core/paths.hpp"
#include "core/user_folders.hpp"
#include "store/registry.hpp"

namespace tavio::commands {

Result<std::vector<std::filesystem::path>> allowedRoots() {
    auto cases = store::readCases();
    if (!cases) return cases.error();
    std::vector<std::filesystem::path> roots;
    for (const auto& c : *cases) {
        if (auto folder = core::canonicalPath(c.sourcePath)) roots.push_back(std::move(*folder));
    }
    if (auto downloads = core::downloadsFolder()) {
        if (auto folder = core::canonicalPath(*downloads)) roots.push_back(std::move(*folder));
    }
    return roots;
}

Result<std::filesystem::path> ensureCaseScoped(const std::string& path) {
    auto resolved = core::canonicalPath(std::filesystem::path(path));
    if (!resolved) return fail("路径不存在，源文件可能已移动或删除");
    auto roots = allowedRoots();
    if (!roots) return roots.error();
    for (const auto& root : *roots) {
        if (core::isWithin(*resolved, root)) return resolved;
    }
    return fail("路径不在任何已登记案件的文件夹内");
}

}  // namespace tavio::commands
