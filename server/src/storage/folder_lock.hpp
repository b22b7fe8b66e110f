#pragma once
// One service per data folder: the lock is taken when the service starts and held until it
// stops (the system lets it go if the process dies). A second service started on the same
// folder is refused instead of writing the same store beside the first.

#include <filesystem>

namespace tavio::storage {

class FolderLock {
public:
    // Throws StorageError with a message for the operator when another process holds it.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace tavio::storage
