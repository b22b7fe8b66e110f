/*
 * Finds case files by extension while walking a folder. recognisedMimeType maps an extension to a
 * media type from a fixed table, and shouldVisit prunes hidden and ignored folders.
 * walkRecognisedFiles drives core::walkTree, stats each recognised regular file and hands it to
 * the caller.
 */
#include "scanner/recognised_files.hpp"

#include <array>
#include <utility>

#include "core/text.hpp"
#include "scanner/folder_names.hpp"

namespace tavio::scanner {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kMediaTypes = {{
    {"pdf", "application/pdf"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"txt", "text/plain"},
    {"md", "text/markdown"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"heic", "image/heic"},
    {"zip", "application/zip"},
}};

// The text after the last dot; a name that starts with its only dot has no extension.
std::string_view extensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    // For example, "a.tar.gz" gives "gz" and ".pdf" gives none, while "name." gives an empty
    // extension, which the caller also treats as none.
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace

std::optional<std::string_view> recognisedMimeType(std::string_view fileName) {
    const std::string_view extension = extensionOf(fileName);
    // No known extension is longer than four characters, so longer ones are rejected before
    // anything is copied into the four-byte buffer.
    if (extension.empty() || extension.size() > 4) return std::nullopt;
    char lower[4];
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = extension[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view lowered(lower, extension.size());
    for (const auto& [known, type] : kMediaTypes) {
        // The returned view points into the static table, so it stays valid after the call.
        if (lowered == known) return type;
    }
    return std::nullopt;
}

bool shouldVisit(const core::WalkEntry& entry) {
    if (entry.kind != core::EntryKind::Directory) return true;
    if (entry.name.empty() || entry.name.front() == '.') return false;  // hidden, whatever the encoding
    return !isIgnoredDirectory(text::lossyUtf8(entry.name));
}

std::optional<std::int64_t> modifiedSeconds(const struct stat& info) {
    if (info.st_mtim.tv_sec < 0) return std::nullopt;
    // The nanoseconds in st_mtim are dropped.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

bool walkRecognisedFiles(const std::filesystem::path& folder,
                         const std::function<void(const RecognisedFile&)>& visit, core::WalkOrder order) {
    return core::walkTree(folder, kMaxWalkDepth, [&](const core::WalkEntry& entry) {
        // Returning false for a directory skips it and everything below it; every other entry
        // returns true, so the walk goes on.
        if (entry.kind == core::EntryKind::Directory) return shouldVisit(entry);
        if (entry.kind != core::EntryKind::Regular) return true;
        // The extension is checked before stat, so an unrecognised file costs no system call.
        const auto mimeType = recognisedMimeType(entry.name);
        if (!mimeType) return true;
        struct stat info;  // filled by the call
        if (!core::statEntry(entry, info) || !S_ISREG(info.st_mode)) return true;
        // RecognisedFile holds references to the walk entry and to this local stat, so both are
        // valid only during the visit call.
        visit(RecognisedFile{entry, info, *mimeType});
        return true;
    }, order);
}

}  // namespace tavio::scanner
