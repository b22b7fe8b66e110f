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

bool has_launchable_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    const std::string extension = text::ascii_lower(std::string_view(name).substr(dot + 1));
    for (auto known : kLaunchableExtensions) {
        if (extension == known) return true;
    }
    return false;
}

// The type the desktop would use to pick a handler: guessed from the name and the first
// bytes of the file, the same way the file manager does.
std::string sniffed_content_type(const std::filesystem::path& path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) return {};
    const char* type = g_file_info_get_content_type(info.get());
    return type != nullptr ? type : "";
}

bool is_launchable_type(const std::string& content_type) {
    if (content_type.empty()) return false;
    for (const char* type : kLaunchableTypes) {
        if (g_content_type_is_a(content_type.c_str(), type)) return true;
    }
    return false;
}

std::string error_text(const GErrorPtr& error) {
    return error && error->message ? text::lossy_utf8(error->message) : "未知错误";
}

Result<void> launch_default_handler(const std::filesystem::path& path) {
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GError* raw_error = nullptr;
    GObjectPtr<GAppInfo> app(g_file_query_default_handler(file.get(), nullptr, &raw_error));
    GErrorPtr error(raw_error);
    if (!app) return fail(error_text(error));
    GList files{file.get(), nullptr, nullptr};
    raw_error = nullptr;
    const gboolean launched = g_app_info_launch(app.get(), &files, nullptr, &raw_error);
    error.reset(raw_error);
    if (!launched) return fail(error_text(error));
    return {};
}

// org.freedesktop.FileManager1.ShowItems on the session bus; false when nobody answers.
bool ask_file_manager_to_show(const std::filesystem::path& path) {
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

std::optional<std::string> refusal_to_open(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;  // the launch reports it
    if (S_ISDIR(info.st_mode)) return std::nullopt;
    if (has_launchable_extension(path)) return std::string(kRefusal);
    const std::string type = sniffed_content_type(path);
    if (is_launchable_type(type)) return std::string(kRefusal);
    // Files copied from FAT or NTFS drives carry the executable bit on every file, so the bit
    // alone does not refuse a recognised document; it refuses what the desktop cannot name.
    const bool executable_bit = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    const bool unknown_type = type.empty() || g_content_type_is_unknown(type.c_str()) ||
                              type == "application/octet-stream";
    if (executable_bit && unknown_type) return std::string(kRefusal);
    return std::nullopt;
}

Result<void> open_with_default_application(const std::filesystem::path& path) {
    if (auto refusal = refusal_to_open(path)) return fail(*refusal);
    return launch_default_handler(path);
}

Result<void> reveal_in_file_manager(const std::filesystem::path& path) {
    if (ask_file_manager_to_show(path)) return {};
    return launch_default_handler(path.parent_path().empty() ? path : path.parent_path());
}

}  // namespace tavio::core
