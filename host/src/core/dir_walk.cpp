#include "core/dir_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

void walk_folder(int folder_fd, std::string& relative, int depth, int max_depth, WalkOrder order,
                 const WalkVisitor& visit);

// Reports one entry and descends into it when it is a directory the visitor accepts.
// `name` is NUL-terminated.
void visit_entry(int folder_fd, std::string_view name, EntryKind kind, std::string& relative, int depth,
                 int max_depth, WalkOrder order, const WalkVisitor& visit) {
    const std::size_t mark = relative.size();
    if (!relative.empty()) relative.push_back('/');
    relative.append(name);
    const WalkEntry walk_entry{folder_fd, name, relative, depth, kind};
    const bool descend = visit(walk_entry);
    if (kind == EntryKind::directory && descend && depth < max_depth) {
        const int child = open_directory_at(folder_fd, name.data());
        if (child >= 0) walk_folder(child, relative, depth + 1, max_depth, order, visit);
    }
    relative.resize(mark);
}

// An entry of a folder read ahead of sorting; its name lives in a shared buffer.
struct PendingEntry {
    std::uint32_t offset;
    std::uint32_t length;
    EntryKind kind;
};

// Byte order of names, with a directory's name compared as if it ended in "/". Names
// never contain "/", so the first difference decides.
bool name_order(std::string_view a, EntryKind a_kind, std::string_view b, EntryKind b_kind) {
    const std::size_t common = std::min(a.size(), b.size());
    if (const int c = std::memcmp(a.data(), b.data(), common); c != 0) return c < 0;
    const auto next = [&](std::string_view name, EntryKind kind) -> int {
        if (name.size() > common) return static_cast<unsigned char>(name[common]);
        return kind == EntryKind::directory ? '/' : -1;
    };
    return next(a, a_kind) < next(b, b_kind);
}

void walk_folder(int folder_fd, std::string& relative, int depth, int max_depth, WalkOrder order,
                 const WalkVisitor& visit) {
    DirStream dir(::fdopendir(folder_fd));
    if (dir.get() == nullptr) {
        ::close(folder_fd);
        return;
    }
    if (order == WalkOrder::listing) {
        while (const dirent* entry = ::readdir(dir.get())) {
            if (is_dot_or_dot_dot(entry->d_name)) continue;
            visit_entry(dir.fd(), entry->d_name, kind_of(dir.fd(), *entry), relative, depth, max_depth, order, visit);
        }
        return;
    }
    std::string names;  // every name, each followed by its NUL
    std::vector<PendingEntry> pending;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (is_dot_or_dot_dot(entry->d_name)) continue;
        const auto offset = static_cast<std::uint32_t>(names.size());
        names.append(entry->d_name);
        pending.push_back({offset, static_cast<std::uint32_t>(names.size() - offset), kind_of(dir.fd(), *entry)});
        names.push_back('\0');
    }
    const auto name_of = [&](const PendingEntry& e) { return std::string_view(names.data() + e.offset, e.length); };
    std::sort(pending.begin(), pending.end(), [&](const PendingEntry& a, const PendingEntry& b) {
        return name_order(name_of(a), a.kind, name_of(b), b.kind);
    });
    for (const auto& e : pending) visit_entry(dir.fd(), name_of(e), e.kind, relative, depth, max_depth, order, visit);
}

}  // namespace

bool stat_entry(const WalkEntry& entry, struct stat& info) {
    return ::fstatat(entry.parent_fd, entry.name.data(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool walk_tree(const std::filesystem::path& root, int max_depth, const WalkVisitor& visit, WalkOrder order) {
    // The root itself is opened following links, like any folder a user names.
    int root_fd = -1;
    do {
        root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (root_fd < 0 && errno == EINTR);
    if (root_fd < 0) return false;
    std::string relative;
    relative.reserve(256);
    if (max_depth >= 1) {
        walk_folder(root_fd, relative, 1, max_depth, order, visit);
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
