#pragma once
// Whole-file reads and exclusive creation. Error texts are the system's own.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavio::core {

// Owns one open file descriptor and closes it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    int release() noexcept;
    // Closes now and reports the system's error text when closing failed (a delayed
    // write error on some file systems shows only here).
    Result<void> close();

private:
    int fd_ = -1;
};

// Outcome of one exclusive creation attempt.
struct ExclusiveCreate {
    FileDescriptor file;      // valid when the file was created
    bool alreadyExists = false;
    std::string error;        // the system's text for any other failure
};

// Creates the file only when nothing exists under that name (rw-rw-rw- less the umask).
ExclusiveCreate createExclusive(const std::filesystem::path& path);

// The same in the open folder `folder`; `name` is one component and no link is followed.
ExclusiveCreate createExclusiveAt(int folder, const std::string& name);

// Outcome of opening below a folder: the descriptor, or the system's error number.
struct OpenedBeneath {
    FileDescriptor file;
    int error = 0;  // ELOOP or EXDEV: a symbolic link or a way out was met
};

// Opens `relative` (a path without "." or ".." parts, empty for the folder itself) below
// the open folder `folder` without following any symbolic link on the way: openat2 with
// RESOLVE_BENEATH where the kernel has it, else one component at a time with O_NOFOLLOW.
// A path swapped for a link after it was checked therefore cannot lead out of `folder`.
OpenedBeneath openBeneath(int folder, const std::filesystem::path& relative, int flags, mode_t mode = 0);

// The fallback of `openBeneath` without openat2 (declared for its tests).
OpenedBeneath openBeneathByComponents(int folder, const std::filesystem::path& relative, int flags, mode_t mode = 0);

// Writes every byte, retrying writes interrupted by a signal.
Result<void> writeAll(int fd, std::string_view bytes);

// Reads a whole file.
Result<std::string> readWholeFile(const std::filesystem::path& path);

// Reads from an open file to its end.
Result<std::string> readToEnd(int fd);

}  // namespace tavio::core
