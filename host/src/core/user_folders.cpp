/*
 * Works out the per-user folders each time it is asked, with nothing cached. `homeFolder` takes an
 * absolute HOME and falls back to the user database. `applicationDataFolder` and `downloadsFolder`
 * both build on it. `downloadsFolder` reads user-dirs.dirs one line at a time through
 * `parseUserDirLine`, keeps the last valid XDG_DOWNLOAD_DIR it finds, and otherwise falls back to
 * ~/Downloads.
 */
#include "core/user_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tavio::core {

namespace {

// An unset, empty or relative value gives nothing, so the caller moves on to its next source
// instead of resolving the value against the working directory.
std::optional<std::filesystem::path> absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/') return std::nullopt;  // relative values are ignored
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> homeFromUserDatabase() {
    // sysconf gives -1 when the system has no fixed limit; the buffer is then 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // This gives nothing when the lookup fails, when there is no entry for the effective user, or
    // when that entry's home folder is not absolute.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(found->pw_dir);
}

// The value of one line `XDG_DOWNLOAD_DIR="$HOME/…"` or `XDG_DOWNLOAD_DIR="/…"`;
// other forms are not valid in user-dirs.dirs and are ignored.
std::optional<std::filesystem::path> parseUserDirLine(std::string_view line, std::string_view key,
                                                      const std::filesystem::path& home) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // A longer key such as XDG_DOWNLOAD_DIRX also matches this prefix, but it is then rejected
    // below because '=' does not follow.
    if (line.substr(0, key.size()) != key) return std::nullopt;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() != '=') return std::nullopt;
    line.remove_prefix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() != '"') return std::nullopt;
    line.remove_prefix(1);
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash keeps the next character literally, so \" does not end the value. A
        // backslash that is the last character is kept as it is.
        if (line[i] == '\\' && i + 1 < line.size()) {
            value.push_back(line[++i]);
        } else if (line[i] == '"') {
            closed = true;
            break;
        } else {
            value.push_back(line[i]);
        }
    }
    // A value with no closing quote is rejected. Anything after the closing quote is ignored.
    if (!closed) return std::nullopt;
    constexpr std::string_view kHome = "$HOME";
    // "$HOME/Téléchargements" gives home/"Téléchargements". "$HOMEX" does not match here, and
    // because it does not begin with '/' it gives nothing below.
    if (value.compare(0, kHome.size(), kHome) == 0 && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
        std::string rest = value.substr(kHome.size());
        while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        if (rest.empty()) return std::nullopt;  // "$HOME/" means the folder is disabled
        return home / rest;
    }
    if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
    return std::nullopt;
}

}  // namespace

Result<std::filesystem::path> homeFolder() {
    if (auto home = absoluteEnv("HOME")) return *home;
    if (auto home = homeFromUserDatabase()) return *home;
    return fail("未设置 HOME，系统用户表中也没有当前用户的主目录");
}

Result<std::filesystem::path> applicationDataFolder() {
    std::filesystem::path base;
    if (auto dataHome = absoluteEnv("XDG_DATA_HOME")) {
        base = *dataHome;
    } else {
        auto home = homeFolder();
        // Without a home folder there is no default data folder, so the error is passed on.
        if (!home) return home.error();
        base = *home / ".local" / "share";
    }
    return base / std::string(kApplicationIdentifier);
}

Result<std::filesystem::path> downloadsFolder() {
    auto home = homeFolder();
    if (!home) return home.error();
    std::filesystem::path config = *home / ".config";
    if (auto configHome = absoluteEnv("XDG_CONFIG_HOME")) config = *configHome;
    // If the file is missing or cannot be read, the loop never runs and ~/Downloads is used.
    std::ifstream file(config / "user-dirs.dirs");
    std::optional<std::filesystem::path> configured;
    for (std::string line; std::getline(file, line);) {
        // The last assignment wins, as when the file is sourced by a shell.
        if (auto dir = parseUserDirLine(line, "XDG_DOWNLOAD_DIR", *home)) configured = dir;
    }
    if (configured) return *configured;
    return *home / "Downloads";
}

}  // namespace tavio::core
