#include "storage/ids.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <stdexcept>

namespace tavio::storage {

namespace {
void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium failed to start");
}
}  // namespace

std::string newId() {
    ensureSodium();
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string randomToken(std::size_t bytes) {
    ensureSodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string text(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    text.resize(text.find('\0'));
    return text;
}

std::string randomDigits(int digits) {
    ensureSodium();
    std::string code;
    for (int i = 0; i < digits; ++i) code.push_back(static_cast<char>('0' + randombytes_uniform(10)));
    return code;
}

std::string secretDigest(std::string_view secret, std::string_view key) {
    ensureSodium();
    // A fixed context key separates these digests from any other use of BLAKE2b. Tokens are
    // 256-bit random values, so a fast digest is enough; passwords use Argon2id instead.
    static constexpr unsigned char context[crypto_generichash_KEYBYTES] = "tavio-server secret digest v1";
    const auto* keyBytes = key.empty() ? context : reinterpret_cast<const unsigned char*>(key.data());
    std::size_t keySize = key.empty() ? sizeof context : key.size();
    if (keySize < crypto_generichash_KEYBYTES_MIN || keySize > crypto_generichash_KEYBYTES_MAX) {
        throw std::runtime_error("digest key of the wrong size");
    }
    std::array<unsigned char, 32> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       keyBytes, keySize);
    std::string hex(out.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), out.data(), out.size());
    hex.pop_back();
    return hex;
}

std::string loadOrCreateKey(const std::string& path) {
    ensureSodium();
    constexpr std::size_t kSize = 32;
    // Created exclusively with owner-only permissions, so two starts never write two keys.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        std::string key(kSize, '\0');
        randombytes_buf(key.data(), key.size());
        bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!written) {
            ::unlink(path.c_str());
            throw std::runtime_error("cannot write the key file " + path);
        }
        return key;
    }
    if (errno != EEXIST) throw std::runtime_error("cannot create the key file " + path + ": " + std::strerror(errno));
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw std::runtime_error("cannot read the key file " + path + ": " + std::strerror(errno));
    struct stat info {};
    std::string key(kSize + 1, '\0');
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
              ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(kSize);
    ::close(fd);
    if (!ok) {
        throw std::runtime_error("the key file " + path +
                                 " is not a 32-byte file readable by its owner only; remove it to make a new one");
    }
    key.resize(kSize);
    return key;
}

}  // namespace tavio::storage
