#include "commands/file_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "commands/case_scope.hpp"
#include "core/desktop_launch.hpp"
#include "core/digest.hpp"
#include "core/file_io.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "core/user_folders.hpp"

namespace tavio::commands {

namespace {

constexpr int kMaxNameNumber = 10000;

constexpr std::array<std::string_view, 22> kReservedDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

// A name split at its last dot; a name whose only dot leads it has no extension.
struct NameParts {
    std::string stem;
    std::string extension;  // with its dot, or empty
};

NameParts splitName(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The folder a save goes into, open: a scoped folder is opened below its root without
// following links; Downloads, the default, is the user's own setting.
struct TargetFolder {
    std::filesystem::path path;
    core::FileDescriptor folder;
};

Result<TargetFolder> targetFolder(const std::optional<std::string>& targetDir) {
    if (targetDir && !targetDir->empty()) {
        auto scoped = resolveInScope(*targetDir);
        if (!scoped) return scoped.error();
        auto folder = openInScope(*scoped, O_RDONLY | O_DIRECTORY, "目标目录不存在：");
        if (!folder) return fail(folder.message() == kOutOfScopeMessage ? kOutOfScopeMessage : "目标目录不存在");
        return TargetFolder{std::move(scoped->path), std::move(*folder)};
    }
    auto downloads = core::downloadsFolder();
    if (!downloads) return fail("找不到下载目录：" + downloads.message());
    core::FileDescriptor folder(::open(downloads->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return fail("目标目录不存在");
    return TargetFolder{std::move(*downloads), std::move(folder)};
}

// The decoded size of standard base64 text, without decoding it.
std::uint64_t decodedSize(const std::string& base64) {
    std::uint64_t size = base64.size() / 4 * 3;
    if (!base64.empty() && base64.back() == '=') --size;
    if (base64.size() > 1 && base64[base64.size() - 2] == '=') --size;
    return size;
}

}  // namespace

Result<std::string> sanitizeFileName(const std::string& fileName) {
    std::string name = fileName;
    for (char& c : name) {
        switch (c) {
            case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
                c = '_';
                break;
            default:
                break;
        }
    }
    name = std::string(text::trimWhiteSpace(name));
    if (name.empty() || name == "." || name == "..") return fail("文件名非法");
    const std::string stem = asciiUpper(splitName(name).stem);
    for (auto reserved : kReservedDeviceNames) {
        if (stem == reserved) return "_" + name;
    }
    return name;
}

Result<std::string> readCaseFile(const std::string& path) {
    auto scoped = resolveInScope(path);
    if (!scoped) return scoped.error();
    // What is read is what was opened, below the root: the size and kind come from the
    // open file, not from the path, which may have changed since it was checked.
    auto file = openInScope(*scoped, O_RDONLY | O_NONBLOCK, "读取文件失败：");
    if (!file) return file.error();
    struct stat info {};
    if (::fstat(file->get(), &info) != 0) {
        return fail("读取文件信息失败：" + std::system_category().message(errno));
    }
    if (!S_ISREG(info.st_mode)) return fail("路径不是文件");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) return fail("文件超过 100MB，暂不支持上传");
    auto content = core::readToEnd(file->get());
    if (!content) return fail("读取文件失败：" + content.message());
    // The file may have grown since its size was read.
    if (content->size() > kMaxFileBytes) return fail("文件超过 100MB，暂不支持上传");
    return core::base64Encode(*content);
}

Result<std::string> saveCaseFile(const std::optional<std::string>& targetDir, const std::string& fileName,
                                 const std::string& contentBase64) {
    auto target = targetFolder(targetDir);
    if (!target) return target.error();
    auto name = sanitizeFileName(fileName);
    if (!name) return name.error();
    if (decodedSize(contentBase64) > kMaxFileBytes) return fail("文件超过 100MB，无法保存");
    auto content = core::base64Decode(contentBase64);
    if (!content) return fail("base64 数据非法：" + content.message());

    NameParts parts = splitName(*name);
    if (parts.stem.empty() || !text::isValidUtf8(parts.stem)) parts.stem = "文件";
    for (int number = 0; number <= kMaxNameNumber; ++number) {
        const std::string candidate =
            number == 0 ? *name : parts.stem + "（" + std::to_string(number) + "）" + parts.extension;
        auto created = core::createExclusiveAt(target->folder.get(), candidate);
        if (created.alreadyExists) continue;
        if (!created.file.valid()) return fail("写入文件失败：" + created.error);
        auto written = core::writeAll(created.file.get(), *content);
        if (written) written = created.file.close();
        if (!written) {
            // The file is ours (created exclusively a moment ago); a truncated copy
            // would look like a finished document, so it does not stay behind.
            created.file = core::FileDescriptor();
            ::unlinkat(target->folder.get(), candidate.c_str(), 0);
            return fail("写入文件失败：" + written.message());
        }
        return core::pathText(target->path / candidate);
    }
    return fail("同名文件过多，无法生成不重名的文件");
}

Result<void> openCasePath(const std::string& path, bool reveal) {
    auto resolved = ensureCaseScoped(path);
    if (!resolved) return resolved.error();
    auto opened = reveal ? core::revealInFileManager(*resolved) : core::openWithDefaultApplication(*resolved);
    if (!opened) return fail("打开失败：" + opened.message());
    return {};
}

}  // namespace tavio::commands
