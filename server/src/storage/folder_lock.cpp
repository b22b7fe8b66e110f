#include "storage/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/database.hpp"

namespace tavio::storage {

FolderLock::FolderLock(const std::filesystem::path& folder) {
    auto path = folder / "tavio-server.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw StorageError("无法打开数据目录的锁文件 " + path.string() + "：" + std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK) {
            throw StorageError("数据目录正被另一个 tavio-server 使用：" + folder.string() + "（请先停止那个服务）");
        }
        throw StorageError("无法锁定数据目录 " + folder.string() + "：" + std::strerror(error));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tavio::storage
