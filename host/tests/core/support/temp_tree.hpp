#pragma once
// Test helpers shared by the host suites: a throw-away folder, files with chosen sizes
// and times, a throw-away home (HOME and XDG_*), and running a check as an
// unprivileged user (tests may run as root, where permission bits do not stop reads).

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavio::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tavio-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        // Folders a test made unreadable are opened up again so they can be removed.
        for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& relative) const { return path_ / relative; }

private:
    fs::path path_;
};

// Writes a file (creating its folders) with the given content.
inline fs::path writeFile(const fs::path& path, const std::string& content = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

// Sets a file's modification time (seconds since the epoch).
inline void setMtime(const fs::path& path, long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("utimensat failed");
    }
}

// Sets an environment variable for the lifetime of the object (unset when `value` is none).
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A throw-away home: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point inside a temp folder,
// with an existing Downloads folder.
class TempHome {
public:
    TempHome()
        : home_(dir_ / "home"),
          envHome_("HOME", home_.string()),
          envData_("XDG_DATA_HOME", std::nullopt),
          envConfig_("XDG_CONFIG_HOME", std::nullopt) {
        fs::create_directories(home_ / "Downloads");
    }
    const fs::path& home() const { return home_; }
    fs::path downloads() const { return home_ / "Downloads"; }
    fs::path database() const { return home_ / ".local/share/cn.tavio.desktop/tavio-desktop.db"; }
    // A folder for test data beside (not inside) the home.
    fs::path outside(const fs::path& relative) const { return dir_.path() / "outside" / relative; }

private:
    TempDir dir_;
    fs::path home_;
    ScopedEnv envHome_, envData_, envConfig_;
};

// Runs `check` in a child process as an unprivileged user when the tests run as root, so
// that permission bits apply; the child's exit status 0 means the check held. Returns
// none when no unprivileged user can be taken on.
inline std::optional<bool> runUnprivileged(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    if (WEXITSTATUS(status) == 3) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

}  // namespace tavio::testing
