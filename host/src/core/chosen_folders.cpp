#include "core/chosen_folders.hpp"

#include <mutex>
#include <vector>

#include "core/paths.hpp"

namespace tavio::core {

namespace {

std::mutex chosenMutex;
std::vector<std::filesystem::path> chosen;

}  // namespace

void rememberChosenFolder(const std::filesystem::path& folder) {
    auto resolved = canonicalPath(folder);
    if (!resolved) return;
    std::lock_guard lock(chosenMutex);
    for (const auto& known : chosen) {
        if (known == *resolved) return;
    }
    chosen.push_back(std::move(*resolved));
}

bool isInChosenFolder(const std::filesystem::path& canonical) {
    std::lock_guard lock(chosenMutex);
    for (const auto& folder : chosen) {
        if (isWithin(canonical, folder)) return true;
    }
    return false;
}

}  // namespace tavio::core
