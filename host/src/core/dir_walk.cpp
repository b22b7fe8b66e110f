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

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

EntryKind kindOf(int parentFd, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR: return EntryKind::Directory;
        case DT_REG: return EntryKind::Regular;
        case DT_LNK: return EntryKind::Symlink;
        case DT_UNKNOWN: break;  // some file systems do not fill in the type
        default: return EntryKind::Other;
    }
    struct stat info {};
    if (::fstatat(parentFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Other;
    if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
    if (S_ISREG(info.st_mode)) return EntryKind::Regular;
    if (S_ISLNK(info.st_mode)) return EntryKind::Symlink;
    return EntryKind::Other;
}

int openDirectoryAt(int parentFd, const char* name) {
    int fd = -1;
    do {
        fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void walkFolder(int folderFd, std::string& relative, int depth, int maxDepth, WalkOrder order,
                const WalkVisitor& visit);

// Reports one entry and descends into it when it is a directory the visitor accepts.
// `name` is NUL-terminated.
void visitEntry(int folderFd, std::string_view name, EntryKind kind, std::string& relative, int depth,
                int maxDepth, WalkOrder order, const WalkVisitor& visit) {
    const std::size_t mark = relative.size();
    if (!relative.empty()) relative.push_back('/');
    relative.append(name);
    const WalkEntry walkEntry{folderFd, name, relative, depth, kind};
    const bool descend = visit(walkEntry);
    if (kind == EntryKind::Directory && descend && depth < maxDepth) {
        const int child = openDirectoryAt(folderFd, name.data());
        if (child >= 0) walkFolder(child, relative, depth + 1, maxDepth, order, visit);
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
bool nameOrder(std::string_view a, EntryKind aKind, std::string_view b, EntryKind bKind) {
    const std::size_t common = std::min(a.size(), b.size());
    if (const int c = std::memcmp(a.data(), b.data(), common); c != 0) return c < 0;
    const auto next = [&](std::string_view name, EntryKind kind) -> int {
        if (name.size() > common) return static_cast<unsigned char>(name[common]);
        return kind == EntryKind::Directory ? '/' : -1;
    };
    return next(a, aKind) < next(b, bKind);
}

void walkFolder(int folderFd, std::string& relative, int depth, int maxDepth, WalkOrder order,
                const WalkVisitor& visit) {
    DirStream dir(::fdopendir(folderFd));
    if (dir.get() == nullptr) {
        ::close(folderFd);
        return;
    }
    if (order == WalkOrder::Listing) {
        while (const dirent* entry = ::readdir(dir.get())) {
            if (isDotOrDotDot(entry->d_name)) continue;
            visitEntry(dir.fd(), entry->d_name, kindOf(dir.fd(), *entry), relative, depth, maxDepth, order, visit);
        }
        return;
    }
    std::string names;  // every name, each followed by its NUL
    std::vector<PendingEntry> pending;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (isDotOrDotDot(entry->d_name)) continue;
        const auto offset = static_cast<std::uint32_t>(names.size());
        names.append(entry->d_name);
        pending.push_back({offset, static_cast<std::uint32_t>(names.size() - offset), kindOf(dir.fd(), *entry)});
        names.push_back('\0');
    }
    const auto nameOf = [&](const PendingEntry& e) { return std::string_view(names.data() + e.offset, e.length); };
    std::sort(pending.begin(), pending.end(), [&](const PendingEntry& a, const PendingEntry& b) {
        return nameOrder(nameOf(a), a.kind, nameOf(b), b.kind);
    });
    for (const auto& e : pending) visitEntry(dir.fd(), nameOf(e), e.kind, relative, depth, maxDepth, order, visit);
}

}  // namespace

bool statEntry(const WalkEntry& entry, struct stat& info) {
    return ::fstatat(entry.parentFd, entry.name.data(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool walkTree(const std::filesystem::path& root, int maxDepth, const WalkVisitor& visit, WalkOrder order) {
    // The root itself is opened following links, like any folder a user names.
    int rootFd = -1;
    do {
        rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (rootFd < 0 && errno == EINTR);
    if (rootFd < 0) return false;
    std::string relative;
    relative.reserve(256);
    if (maxDepth >= 1) {
        walkFolder(rootFd, relative, 1, maxDepth, order, visit);
    } else {
        ::close(rootFd);
    }
    return true;
}

Result<std::vector<ListedEntry>> listDirectory(const std::filesystem::path& folder) {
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
        if (isDotOrDotDot(entry->d_name)) continue;
        bool isDirectory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(dir.fd(), entry->d_name, &info, 0) != 0) continue;  // unreadable: skipped
            isDirectory = S_ISDIR(info.st_mode);
        }
        entries.push_back({entry->d_name, isDirectory});
    }
    return entries;
}

}  // namespace tavio::core
