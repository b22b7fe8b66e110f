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
std::string_view extension_of(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace

std::optional<std::string_view> recognised_mime_type(std::string_view file_name) {
    const std::string_view extension = extension_of(file_name);
    if (extension.empty() || extension.size() > 4) return std::nullopt;
    char lower[4];
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = extension[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view lowered(lower, extension.size());
    for (const auto& [known, type] : kMediaTypes) {
        if (lowered == known) return type;
    }
    return std::nullopt;
}

bool should_visit(const core::WalkEntry& entry) {
    if (entry.kind != core::EntryKind::directory) return true;
    if (entry.name.empty() || entry.name.front() == '.') return false;  // hidden, whatever the encoding
    return !is_ignored_directory(text::lossy_utf8(entry.name));
}

std::optional<std::int64_t> modified_seconds(const struct stat& info) {
    if (info.st_mtim.tv_sec < 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

bool walk_recognised_files(const std::filesystem::path& folder,
                           const std::function<void(const RecognisedFile&)>& visit, core::WalkOrder order) {
    return core::walk_tree(folder, kMaxWalkDepth, [&](const core::WalkEntry& entry) {
        if (entry.kind == core::EntryKind::directory) return should_visit(entry);
        if (entry.kind != core::EntryKind::regular) return true;
        const auto mime_type = recognised_mime_type(entry.name);
        if (!mime_type) return true;
        struct stat info;  // filled by the call
        if (!core::stat_entry(entry, info) || !S_ISREG(info.st_mode)) return true;
        visit(RecognisedFile{entry, info, *mime_type});
        return true;
    }, order);
}

}  // namespace tavio::scanner
