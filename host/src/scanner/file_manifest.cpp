#include "scanner/file_manifest.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "core/digest.hpp"
#include "core/text.hpp"
#include "scanner/recognised_files.hpp"

namespace tavio::scanner {

namespace {

bool by_relative_path(const LocalFileManifestItem& a, const LocalFileManifestItem& b) {
    return a.relative_path < b.relative_path;  // byte-wise
}

}  // namespace

Result<std::vector<LocalFileManifestItem>> list_files(const std::string& folder_path) {
    const std::filesystem::path folder(folder_path);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return fail("案件源文件夹不存在，无法同步文件清单。");
    }
    std::vector<LocalFileManifestItem> items;
    items.reserve(1024);  // skips the many small early regrowths
    // The walk builds each path below the folder itself, so there is no front to strip
    // and nothing that can fail to be made relative.
    const auto add = [&](const RecognisedFile& file) {
        LocalFileManifestItem& item = items.emplace_back();
        item.relative_path = text::lossy_utf8(file.entry.relative);
        // The name is what follows the last "/" (names hold none; repair adds none), taken
        // before backslashes become separators.
        item.name = item.relative_path.substr(item.relative_path.rfind('/') + 1);
        std::replace(item.relative_path.begin(), item.relative_path.end(), '\\', '/');
        item.client_file_id = core::sha256_hex(item.relative_path);
        item.mime_type = file.mime_type;
        item.size_bytes = static_cast<std::uint64_t>(file.info.st_size);
        item.modified_at = modified_seconds(file.info);
    };
    // Walking each folder in name order yields the paths in byte order already, which
    // spares sorting tens of thousands of paths. Repairing names that are not UTF-8, or
    // turning backslashes into "/", can upset that order; then the list is sorted.
    walk_recognised_files(folder, add, core::WalkOrder::by_name);
    if (!std::is_sorted(items.begin(), items.end(), by_relative_path)) {
        // Relative paths are unique, so any sort gives the one byte-wise order.
        std::sort(items.begin(), items.end(), by_relative_path);
    }
    return items;
}

}  // namespace tavio::scanner
