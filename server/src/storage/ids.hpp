#pragma once
// Random identifiers and secrets from the system's secure generator.

#include <string>
#include <string_view>

namespace tavio::storage {

// A random UUID version 4 text, the id of every stored object.
std::string newId();
// `bytes` random bytes as unpadded base64url text: session tokens, invitation codes.
std::string randomToken(std::size_t bytes = 32);
// A random decimal code of `digits` digits (leading zeros kept): e-mailed verification codes.
std::string randomDigits(int digits);
// Hex of a keyed BLAKE2b digest: how tokens and codes are stored (never in the clear). Short
// secrets (six-digit codes) take a key of the installation's own (`key`, 16 to 64 bytes), so a
// copied database alone does not give them away.
std::string secretDigest(std::string_view secret, std::string_view key = {});
// The installation's secret key kept in `path`: made once (32 random bytes, readable by the
// owner only) and read back on every later start.
std::string loadOrCreateKey(const std::string& path);

}  // namespace tavio::storage
