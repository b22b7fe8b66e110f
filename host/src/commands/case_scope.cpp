#include "commands/case_scope.hpp"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "core/chosen_folders.hpp"
#include "core/paths.hpp"
#include "core/user_folders.hpp"
#include "store/registry.hpp"

namespace tavio::commands {

namespace {

constexpr const char* kMissing = "路径不存在，源文件可能已移动或删除";

// Folders of the operating system: no case lives there, and their files are not the
// user's documents.
constexpr const char* kSystemFolders[] = {"/etc", "/proc", "/sys", "/dev", "/usr", "/var", "/boot", "/run",
                                          "/bin", "/sbin", "/lib", "/lib32", "/lib64"};

std::optional<std::filesystem::path> canonicalHome() {
    auto home = core::homeFolder();
    if (!home) return std::nullopt;
    auto resolved = core::canonicalPath(*home);
    if (!resolved) return std::nullopt;
    return std::move(*resolved);
}

}  // namespace

std::optional<std::string> systemFolderRefusal(const std::filesystem::path& canonical) {
    // Inside the home folder only the hidden folders directly in it are refused: they
    // hold keys, tokens and settings (~/.ssh, ~/.gnupg, ~/.config). The home folder may
    // itself lie below a system folder (/var/home on some systems).
    if (auto home = canonicalHome(); home && canonical != *home && core::isWithin(canonical, *home)) {
        const auto inside = canonical.lexically_relative(*home);
        if (!inside.empty() && inside.begin()->native().starts_with('.')) {
            return "不能使用主目录下的隐藏文件夹：" + core::pathText(canonical);
        }
        return std::nullopt;
    }
    for (const char* folder : kSystemFolders) {
        if (core::isWithin(canonical, folder)) return "不能使用系统文件夹：" + core::pathText(canonical);
    }
    return std::nullopt;
}

Result<std::vector<std::filesystem::path>> allowedRoots() {
    auto cases = store::readCases();
    if (!cases) return cases.error();
    std::vector<std::filesystem::path> roots;
    for (const auto& c : *cases) {
        auto folder = core::canonicalPath(core::pathFromText(c.sourcePath));
        // A row registered before system folders were refused does not open one now.
        if (folder && !systemFolderRefusal(*folder)) roots.push_back(std::move(*folder));
    }
    if (auto downloads = core::downloadsFolder()) {
        if (auto folder = core::canonicalPath(*downloads)) roots.push_back(std::move(*folder));
    }
    return roots;
}

Result<ScopedPath> resolveInScope(const std::string& path) {
    auto resolved = core::canonicalPath(core::pathFromText(path));
    if (!resolved) return fail(kMissing);
    auto roots = allowedRoots();
    if (!roots) return roots.error();
    for (auto& root : *roots) {
        if (core::isWithin(*resolved, root)) return ScopedPath{std::move(root), std::move(*resolved)};
    }
    return fail(kOutOfScopeMessage);
}

Result<std::filesystem::path> ensureCaseScoped(const std::string& path) {
    auto scoped = resolveInScope(path);
    if (!scoped) return scoped.error();
    return std::move(scoped->path);
}

Result<core::FileDescriptor> openInScope(const ScopedPath& scoped, int flags, const std::string& failure) {
    core::FileDescriptor root(::open(scoped.root.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.valid()) return fail(errno == ENOENT ? kMissing : kOutOfScopeMessage);
    auto relative = scoped.path.lexically_relative(scoped.root);
    if (relative == ".") relative.clear();  // the root itself
    auto opened = core::openBeneath(root.get(), relative, flags);
    if (opened.file.valid()) return std::move(opened.file);
    switch (opened.error) {
        case ELOOP:
        case EXDEV:
            return fail(kOutOfScopeMessage);
        case ENOENT:
            return fail(kMissing);
        default:
            return fail(failure + std::system_category().message(opened.error));
    }
}

Result<std::filesystem::path> ensureListable(const std::string& folder) {
    auto resolved = core::canonicalPath(core::pathFromText(folder));
    if (!resolved) return fail("案件源文件夹不存在，无法同步文件清单。");
    if (auto refusal = systemFolderRefusal(*resolved)) return fail(*refusal);
    if (core::isInChosenFolder(*resolved)) return resolved;
    auto roots = allowedRoots();
    if (!roots) return roots.error();
    for (const auto& root : *roots) {
        if (core::isWithin(*resolved, root)) return resolved;
    }
    return fail(kOutOfScopeMessage);
}

}  // namespace tavio::commands
