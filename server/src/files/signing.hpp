#pragma once
// The store's signing key: HMAC-SHA256 over upload policies and download links. The key is
// 32 random bytes in the data folder, created once, readable by the owner only; a store
// without a data folder (":memory:") keeps a random key for its lifetime.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavio::files {

class SigningKey {
public:
    static SigningKey loadOrCreate(const std::filesystem::path& file);
    static SigningKey ephemeral();

    // Lower-case hex of HMAC-SHA256(key, data).
    std::string sign(std::string_view data) const;
    // Compares in constant time; false for anything that is not the right signature.
    bool verify(std::string_view data, std::string_view hexSignature) const;

private:
    SigningKey() = default;
    std::array<unsigned char, 32> key_{};
};

}  // namespace tavio::files
