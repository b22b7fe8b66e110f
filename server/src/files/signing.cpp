#include "files/signing.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tavio::files {

namespace {
void ensureSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

std::runtime_error keyError(const std::filesystem::path& file, const char* what) {
    return std::runtime_error(std::string("upload signing key ") + file.string() + ": " + what + ": " +
                              std::strerror(errno));
}

bool readAll(int fd, unsigned char* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

SigningKey SigningKey::ephemeral() {
    ensureSodium();
    SigningKey key;
    randombytes_buf(key.key_.data(), key.key_.size());
    return key;
}

SigningKey SigningKey::loadOrCreate(const std::filesystem::path& file) {
    ensureSodium();
    SigningKey key;
    // Created exclusively with owner-only permissions, so two starts never write two keys.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        randombytes_buf(key.key_.data(), key.key_.size());
        bool written = ::write(fd, key.key_.data(), key.key_.size()) == static_cast<ssize_t>(key.key_.size());
        bool synced = written && ::fsync(fd) == 0;
        ::close(fd);
        if (!synced) {
            ::unlink(file.c_str());
            throw keyError(file, "cannot write");
        }
        return key;
    }
    if (errno != EEXIST) throw keyError(file, "cannot create");
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw keyError(file, "cannot open");
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
              info.st_size == static_cast<off_t>(key.key_.size()) && readAll(fd, key.key_.data(), key.key_.size());
    ::close(fd);
    if (!ok) {
        throw std::runtime_error("upload signing key " + file.string() +
                                 " is not a 32-byte file readable by its owner only; remove it to make a new one");
    }
    return key;
}

std::string SigningKey::sign(std::string_view data) const {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key_.data(), key_.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    crypto_auth_hmacsha256_final(&state, mac);
    char hex[sizeof mac * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return hex;
}

bool SigningKey::verify(std::string_view data, std::string_view hexSignature) const {
    std::string expected = sign(data);
    if (hexSignature.size() != expected.size()) return false;
    return sodium_memcmp(expected.data(), hexSignature.data(), expected.size()) == 0;
}

}  // namespace tavio::files
