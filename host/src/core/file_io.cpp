#include "core/file_io.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace tavio::core {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

Result<void> FileDescriptor::close() {
    if (fd_ < 0) return {};
    // Linux releases the descriptor even when close fails, so it is never retried.
    const int rc = ::close(release());
    if (rc != 0 && errno != EINTR) return fail(std::system_category().message(errno));
    return {};
}

namespace {

ExclusiveCreate createdOrError(int fd) {
    ExclusiveCreate outcome;
    if (fd >= 0) {
        outcome.file = FileDescriptor(fd);
    } else if (errno == EEXIST) {
        outcome.alreadyExists = true;
    } else {
        outcome.error = std::system_category().message(errno);
    }
    return outcome;
}

}  // namespace

ExclusiveCreate createExclusive(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return createdOrError(fd);
}

ExclusiveCreate createExclusiveAt(int folder, const std::string& name) {
    int fd = -1;
    do {
        // O_EXCL never follows a link in the last component.
        fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return createdOrError(fd);
}

namespace {

int openRetrying(int folder, const char* name, int flags, mode_t mode) {
    int fd = -1;
    do {
        fd = ::openat(folder, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

OpenedBeneath openBeneathByComponents(int folder, const std::filesystem::path& relative, int flags, mode_t mode) {
    for (const auto& part : relative) {
        if (part == "." || part == "..") return {FileDescriptor(), EXDEV};
    }
    OpenedBeneath outcome;
    std::vector<std::string> parts;
    for (const auto& part : relative) {
        if (!part.empty()) parts.push_back(part.native());
    }
    FileDescriptor current(openRetrying(folder, ".", O_PATH | O_DIRECTORY, 0));
    if (!current.valid()) {
        outcome.error = errno;
        return outcome;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        FileDescriptor next(openRetrying(current.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW, 0));
        if (!next.valid()) {
            // A link where a folder was: O_DIRECTORY | O_NOFOLLOW reports ENOTDIR.
            struct stat info {};
            const int error = errno;
            const bool link = ::fstatat(current.get(), parts[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISLNK(info.st_mode);
            outcome.error = link ? ELOOP : error;
            return outcome;
        }
        current = std::move(next);
    }
    const char* last = parts.empty() ? "." : parts.back().c_str();
    const int fd = openRetrying(current.get(), last, flags | O_NOFOLLOW, mode);
    if (fd < 0) {
        outcome.error = errno;
    } else {
        outcome.file = FileDescriptor(fd);
    }
    return outcome;
}

OpenedBeneath openBeneath(int folder, const std::filesystem::path& relative, int flags, mode_t mode) {
    for (const auto& part : relative) {
        if (part == "." || part == "..") return {FileDescriptor(), EXDEV};
    }
    const std::string name = relative.empty() ? std::string(".") : relative.native();
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = -1;
    do {
        fd = ::syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return {FileDescriptor(static_cast<int>(fd)), 0};
    // Kernels before 5.6, and sandboxes that filter the call, answer ENOSYS or EPERM.
    if (errno != ENOSYS && errno != EPERM) return {FileDescriptor(), errno};
    return openBeneathByComponents(folder, relative, flags, mode);
}

Result<void> writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::system_category().message(errno));
        }
        if (n == 0) return fail(std::system_category().message(ENOSPC));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<std::string> readWholeFile(const std::filesystem::path& path) {
    int raw = -1;
    do {
        raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) return fail(std::system_category().message(errno));
    FileDescriptor file(raw);
    return readToEnd(file.get());
}

Result<std::string> readToEnd(int fd) {
    struct stat info {};
    std::string content;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::system_category().message(errno));
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

}  // namespace tavio::core
