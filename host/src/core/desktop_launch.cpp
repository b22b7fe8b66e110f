#include "core/desktop_launch.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <array>
#include <memory>
#include <string_view>

#include "core/text.hpp"

namespace tavio::core {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

constexpr std::string_view kRefusal = "出于安全考虑，不打开程序、脚本或启动器文件";

// Extensions of programs, scripts, launchers and installers on the platforms our users
// meet; compared with ASCII letters lower-cased.
constexpr std::array<std::string_view, 52> kLaunchableExtensions = {
    "desktop", "sh",     "bash", "zsh",  "csh",  "ksh",  "fish", "command", "run",        "bin",
    "appimage", "exe",   "com",  "bat",  "cmd",  "msi",  "msc",  "scr",     "cpl",        "pif",
    "ps1",     "psm1",   "vbs",  "vbe",  "js",   "jse",  "wsf",  "wsh",     "hta",        "lnk",
    "reg",     "inf",    "jar",  "jnlp", "py",   "pyc",  "pyw",  "pl",      "rb",         "php",
    "lua",     "tcl",    "elf",  "out",  "so",   "deb",  "rpm",  "snap",    "flatpak",    "flatpakref",
    "apk",     "app",
};

// Media types (and their subtypes) that name programs, scripts, launchers or installers.
constexpr std::array<const char*, 30> kLaunchableTypes = {
    "application/x-executable",       "application/x-pie-executable",
    "application/x-sharedlib",        "application/x-shellscript",
    "application/x-desktop",          "application/x-ms-dos-executable",
    "application/x-msdownload",       "application/x-msi",
    "application/x-ms-shortcut",      "application/vnd.microsoft.portable-executable",
    "application/x-bat",              "application/java-archive",
    "application/x-java-archive",     "application/x-java-jnlp-file",
    "application/vnd.appimage",       "application/x-iso9660-appimage",
    "text/x-python",                  "text/x-python3",
    "application/x-python-bytecode",  "application/x-perl",
    "application/x-ruby",             "application/x-php",
    "application/x-csh",              "application/x-tcl",
    "text/x-lua",                     "application/vnd.debian.binary-package",
    "application/x-rpm",              "application/vnd.flatpak",
    "application/vnd.flatpak.ref",    "application/x-executable-script",
};

bool hasLaunchableExtension(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string extension = text::asciiLower(std::string_view(name).substr(dot + 1));
    for (auto known : kLaunchableExtensions) {
        if (extension == known) return true;
    }
    return false;
}

// The type the desktop would use to pick a handler: guessed from the name and the first
// bytes of the file, the same way the file manager does.
std::string sniffedContentType(const std::filesystem::path& path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) return {};
    const char* type = g_file_info_get_content_type(info.get());
    return type != nullptr ? type : "";
}

bool isLaunchableType(const std::string& contentType) {
    if (contentType.empty()) return false;
    for (const char* type : kLaunchableTypes) {
        if (g_content_type_is_a(contentType.c_str(), type)) return true;
    }
    return false;
}

std::string errorText(const GErrorPtr& error) {
    return error && error->message ? text::lossyUtf8(error->message) : "未知错误";
}

Result<void> launchDefaultHandler(const std::filesystem::path& path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GError* rawError = nullptr;
    GObjectPtr<GAppInfo> app(g_file_query_default_handler(file.get(), nullptr, &rawError));
    GErrorPtr error(rawError);
    if (!app) return fail(errorText(error));
    GList files{file.get(), nullptr, nullptr};
    rawError = nullptr;
    const gboolean launched = g_app_info_launch(app.get(), &files, nullptr, &rawError);
    error.reset(rawError);
    if (!launched) return fail(errorText(error));
    return {};
}

// org.freedesktop.FileManager1.ShowItems on the session bus; false when nobody answers.
bool askFileManagerToShow(const std::filesystem::path& path) {
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) return false;
    std::unique_ptr<char, GFree> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) return false;
    const char* uris[] = {uri.get(), nullptr};
    GVariant* arguments = g_variant_new("(^ass)", uris, "");
    constexpr int kTimeoutMs = 5000;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace

std::optional<std::string> refusalToOpen(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;  // the launch reports it
    if (S_ISDIR(info.st_mode)) return std::nullopt;
    if (hasLaunchableExtension(path)) return std::string(kRefusal);
    const std::string type = sniffedContentType(path);
    if (isLaunchableType(type)) return std::string(kRefusal);
    // Files copied from FAT or NTFS drives carry the executable bit on every file, so the bit
    // alone does not refuse a recognised document; it refuses what the desktop cannot name.
    const bool executableBit = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    const bool unknownType = type.empty() || g_content_type_is_unknown(type.c_str()) ||
                              type == "application/octet-stream";
    if (executableBit && unknownType) return std::string(kRefusal);
    return std::nullopt;
}

Result<void> openWithDefaultApplication(const std::filesystem::path& path) {
    if (auto refusal = refusalToOpen(path)) return fail(*refusal);
    return launchDefaultHandler(path);
}

Result<void> revealInFileManager(const std::filesystem::path& path) {
    if (askFileManagerToShow(path)) return {};
    return launchDefaultHandler(path.parent_path().empty() ? path : path.parent_path());
}

}  // namespace tavio::core
