#pragma once
// Whole-file reads and exclusive creation. Error texts are the system's own.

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

// Writes every byte, retrying writes interrupted by a signal.
Result<void> writeAll(int fd, std::string_view bytes);

// Reads a whole file.
Result<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace tavio::core
