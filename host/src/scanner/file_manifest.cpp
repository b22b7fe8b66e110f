#include "scanner/file_manifest.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "core/digest.hpp"
#include "core/text.hpp"
#include "scanner/recognised_files.hpp"

namespace tavio::scanner {

namespace {

// What the walk keeps of a file. Listings can hold tens of thousands of files and
// touching memory costs time, so the walk gathers only this; the full items are then
// made once, in a list of exactly the right size.
struct FoundFile {
    std::string relativePath;  // UTF-8, with the walk's "/" separators
    std::uint64_t size = 0;
    std::optional<std::int64_t> modifiedAt;
    std::string_view mimeType;
};

bool byRelativePath(const LocalFileManifestItem& a, const LocalFileManifestItem& b) {
    return a.relativePath < b.relativePath;  // byte-wise
}

}  // namespace

Result<std::vector<LocalFileManifestItem>> listFiles(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return fail("案件源文件夹不存在，无法同步文件清单。");
    }
    // Walking each folder in name order yields the paths in byte order already, which
    // spares sorting them. The walk builds each path below the folder itself, so there
    // is no front to strip and nothing that can fail to be made relative.
    std::vector<FoundFile> found;
    found.reserve(1024);
    walkRecognisedFiles(folder, [&](const RecognisedFile& file) {
        FoundFile& f = found.emplace_back();
        f.relativePath = text::bytesAsText(file.entry.relative);
        f.size = static_cast<std::uint64_t>(file.info.st_size);
        f.modifiedAt = modifiedSeconds(file.info);
        f.mimeType = file.mimeType;
    }, core::WalkOrder::ByName);

    std::vector<LocalFileManifestItem> items;
    items.reserve(found.size());
    for (FoundFile& f : found) {
        // The name follows the last "/" (names hold none, repair adds none); it keeps
        // any backslashes, which in the relative path become separators.
        std::string name = f.relativePath.substr(f.relativePath.rfind('/') + 1);
        std::replace(f.relativePath.begin(), f.relativePath.end(), '\\', '/');
        std::string clientFileId = core::sha256Hex(f.relativePath);
        items.push_back({std::move(clientFileId), std::move(name), std::move(f.relativePath), f.mimeType, f.size,
                         f.modifiedAt});
    }
    // Repairing names that are not UTF-8, or turning backslashes into "/", can upset
    // the walk's order; relative paths are unique, so any sort then gives the one order.
    if (!std::is_sorted(items.begin(), items.end(), byRelativePath)) {
        std::sort(items.begin(), items.end(), byRelativePath);
    }
    return items;
}

}  // namespace tavio::scanner
