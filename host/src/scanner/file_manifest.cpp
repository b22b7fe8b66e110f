#include "scanner/file_manifest.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "core/digest.hpp"
#include "core/text.hpp"
#include "scanner/recognised_files.hpp"

namespace tavio::scanner {

Result<std::vector<LocalFileManifestItem>> list_files(const std::string& folder_path) {
    const std::filesystem::path folder(folder_path);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return fail("案件源文件夹不存在，无法同步文件清单。");
    }
    std::vector<LocalFileManifestItem> items;
    // The walk builds each path below the folder itself, so there is no front to strip
    // and nothing that can fail to be made relative.
    walk_recognised_files(folder, [&](const RecognisedFile& file) {
        LocalFileManifestItem item;
        item.relative_path = text::lossy_utf8(file.entry.relative);
        std::replace(item.relative_path.begin(), item.relative_path.end(), '\\', '/');
        item.client_file_id = core::sha256_hex(item.relative_path);
        item.name = text::lossy_utf8(file.entry.name);
        item.mime_type = std::string(file.mime_type);
        item.size_bytes = std::to_string(static_cast<unsigned long long>(file.info.st_size));
        item.modified_at = modified_seconds(file.info);
        items.push_back(std::move(item));
    });
    std::stable_sort(items.begin(), items.end(), [](const LocalFileManifestItem& a, const LocalFileManifestItem& b) {
        return a.relative_path < b.relative_path;
    });
    return items;
}

}  // namespace tavio::scanner
