#include "core/dir_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tavio::core {

namespace {

// Owns an open directory stream.
class DirStream {
public:
    explicit DirStream(DIR* dir) : dir_(dir) {}
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    ~DirStream() {
        if (dir_ != nullptr) ::closedir(dir_);
    }
    DIR* get() const { return dir_; }
    int fd() const { return ::dirfd(dir_); }

private:
    DIR* dir_;
};

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

EntryKind kind_of(int parent_fd, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR: return EntryKind::directory;
        case DT_REG: return EntryKind::regular;
        case DT_LNK: return EntryKind::symlink;
        case DT_UNKNOWN: break;  // some file systems do not fill in the type
        default: return EntryKind::other;
    }
    struct stat info {};
    if (::fstatat(parent_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::other;
    if (S_ISDIR(info.st_mode)) return EntryKind::directory;
    if (S_ISREG(info.st_mode)) return EntryKind::regular;
    if (S_ISLNK(info.st_mode)) return EntryKind::symlink;
    return EntryKind::other;
}

int open_directory_at(int parent_fd, const char* name) {
    int fd = -1;
    do {
        fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void walk_folder(int folder_fd, std::string& relative, int depth, int max_depth, const WalkVisitor& visit) {
    DirStream dir(::fdopendir(folder_fd));
    if (dir.get() == nullptr) {
        ::close(folder_fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (is_dot_or_dot_dot(entry->d_name)) continue;
        const std::size_t mark = relative.size();
        if (!relative.empty()) relative.push_back('/');
        relative.append(entry->d_name);
        const EntryKind kind = kind_of(dir.fd(), *entry);
        const WalkEntry walk_entry{dir.fd(), entry->d_name, relative, depth, kind};
        const bool descend = visit(walk_entry);
        if (kind == EntryKind::directory && descend && depth < max_depth) {
            const int child = open_directory_at(dir.fd(), entry->d_name);
            if (child >= 0) walk_folder(child, relative, depth + 1, max_depth, visit);
        }
        relative.resize(mark);
    }
}

}  // namespace

std::optional<struct stat> stat_entry(const WalkEntry& entry) {
    struct stat info {};
    if (::fstatat(entry.parent_fd, entry.name.data(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info;
}

bool walk_tree(const std::filesystem::path& root, int max_depth, const WalkVisitor& visit) {
    // The root itself is opened following links, like any folder a user names.
    int root_fd = -1;
    do {
        root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (root_fd < 0 && errno == EINTR);
    if (root_fd < 0) return false;
    std::string relative;
    relative.reserve(256);
    if (max_depth >= 1) {
        walk_folder(root_fd, relative, 1, max_depth, visit);
    } else {
        ::close(root_fd);
    }
    return true;
}

Result<std::vector<ListedEntry>> list_directory(const std::filesystem::path& folder) {
    DirStream dir(::opendir(folder.c_str()));
    if (dir.get() == nullptr) return fail(std::system_category().message(errno));
    std::vector<ListedEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return fail(std::system_category().message(errno));
            break;
        }
        if (is_dot_or_dot_dot(entry->d_name)) continue;
        bool is_directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(dir.fd(), entry->d_name, &info, 0) != 0) continue;  // unreadable: skipped
            is_directory = S_ISDIR(info.st_mode);
        }
        entries.push_back({entry->d_name, is_directory});
    }
    return entries;
}

}  // namespace tavio::core
