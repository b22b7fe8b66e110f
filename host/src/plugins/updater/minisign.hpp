#pragma once
// minisign signatures of releases: Ed25519 over the BLAKE2b-512 hash of the file (the
// prehashed variant), plus the global signature that binds the trusted comment.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavio::plugins::updater {

struct PublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};
};

struct Signature {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 64> signature{};
    std::string trustedComment;
    std::array<std::uint8_t, 64> globalSignature{};
};

// Accepts the base64 text of a whole public-key file (the form the release key setting
// takes), the key file itself, or its bare base64 key line.
Result<PublicKey> parsePublicKey(std::string_view text);

// Accepts the signature file's text or the base64 text of it (as update manifests carry it).
Result<Signature> parseSignature(std::string_view text);

Result<void> verifySignature(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

}  // namespace tavio::plugins::updater
