/*
 * Holds the 32-byte HMAC key and the sign/verify pair built on libsodium. ephemeral fills the key
 * from libsodium's random source, and loadOrCreate copies it from storage::loadOrCreateKey and
 * wipes the temporary copy. sign gives lower-case hex of HMAC-SHA256, and verify recomputes it and
 * compares the two in constant time.
 */
#include "files/signing.hpp"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

#include "storage/ids.hpp"

namespace tavio::files {

namespace {
void ensureSodium() {
    // sodium_init returns 1 when it is already initialised and -1 only on failure, so calling it
    // again is harmless.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}
}  // namespace

SigningKey SigningKey::ephemeral() {
    ensureSodium();
    SigningKey key;
    randombytes_buf(key.key_.data(), key.key_.size());
    return key;
}

SigningKey SigningKey::loadOrCreate(const std::filesystem::path& file) {
    SigningKey key;
    auto bytes = storage::loadOrCreateKey(file.string());
    // Copies exactly 32 bytes; the loaded key must be at least that long.
    std::memcpy(key.key_.data(), bytes.data(), key.key_.size());
    sodium_memzero(bytes.data(), bytes.size());
    return key;
}

std::string SigningKey::sign(std::string_view data) const {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key_.data(), key_.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    crypto_auth_hmacsha256_final(&state, mac);
    // A 32-byte MAC gives 64 hex characters plus the NUL that sodium_bin2hex writes.
    char hex[sizeof mac * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return hex;
}

bool SigningKey::verify(std::string_view data, std::string_view hexSignature) const {
    std::string expected = sign(data);
    // sodium_memcmp needs equal lengths; the length of a signature is not secret, so checking it
    // first gives nothing away.
    if (hexSignature.size() != expected.size()) return false;
    return sodium_memcmp(expected.data(), hexSignature.data(), expected.size()) == 0;
}

}  // namespace tavio::files
