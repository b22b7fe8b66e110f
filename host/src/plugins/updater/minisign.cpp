/*
 * Reads minisign public keys and signatures, given as file text or as base64 of it, into
 * fixed-size arrays. It then checks a downloaded package against them with libsodium.
 * parsePublicKey and parseSignature both use fileText and linesOf to find their lines, and
 * verifySignature needs both results with matching key ids.
 */
#include "plugins/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "core/digest.hpp"

namespace tavio::plugins::updater {

namespace {

// Splits on LF and drops a trailing CR, and a final newline adds no empty line: "a\r\nb\n" gives
// {"a", "b"}.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

Result<std::string> decode(std::string_view base64) {
    auto bytes = core::base64Decode(base64);
    if (!bytes) return fail("签名数据不是有效的 base64");
    return *bytes;
}

bool looksLikeFile(std::string_view text) { return text.starts_with("untrusted comment:"); }

// The file text, whether given directly or as base64 of it.
Result<std::string> fileText(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    // Trailing blanks are trimmed first so that text ending in a newline still matches; the error
    // text is never shown, because both callers ignore or replace it.
    if (looksLikeFile(text)) return std::string(text);
    auto decoded = decode(text);
    if (decoded && looksLikeFile(*decoded)) return decoded;
    return fail("not a file");
}

}  // namespace

Result<PublicKey> parsePublicKey(std::string_view text) {
    std::string keyLine(text);
    // Without a recognizable file, the whole text is the key line; in a file it is the second
    // line, after the untrusted comment.
    if (auto file = fileText(text)) {
        const auto lines = linesOf(*file);
        if (lines.size() < 2) return fail("更新公钥格式无效");
        keyLine = std::string(lines[1]);
    }
    auto raw = core::base64Decode(keyLine);
    // The decoded key is 42 bytes: a two-byte algorithm tag, an 8-byte key id and a 32-byte
    // Ed25519 key.
    if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") return fail("更新公钥格式无效");
    PublicKey key;
    std::copy_n(raw->begin() + 2, 8, key.keyId.begin());
    std::copy_n(raw->begin() + 10, 32, key.key.begin());
    return key;
}

Result<Signature> parseSignature(std::string_view text) {
    auto file = fileText(text);
    if (!file) return fail("更新签名格式无效");
    const auto lines = linesOf(*file);
    // The four lines are the untrusted comment, the signature, the trusted comment and the global
    // signature.
    if (lines.size() < 4 || !lines[2].starts_with("trusted comment: ")) return fail("更新签名格式无效");
    auto raw = core::base64Decode(lines[1]);
    // 74 bytes is the two-byte tag, the 8-byte key id and the 64-byte signature; the tag is
    // checked separately so that a non-prehashed signature gets its own message.
    if (!raw || raw->size() != 74) return fail("更新签名格式无效");
    if (raw->substr(0, 2) != "ED") return fail("不支持的签名算法（需要预哈希的 Ed25519 签名）");
    auto global = core::base64Decode(lines[3]);
    if (!global || global->size() != 64) return fail("更新签名格式无效");
    Signature signature;
    std::copy_n(raw->begin() + 2, 8, signature.keyId.begin());
    std::copy_n(raw->begin() + 10, 64, signature.signature.begin());
    signature.trustedComment = std::string(lines[2].substr(std::string_view("trusted comment: ").size()));
    std::copy_n(global->begin(), 64, signature.globalSignature.begin());
    return signature;
}

// Checks the key id first, then the signature over the 64-byte unkeyed BLAKE2b digest of data.
// Last comes the global signature over the 64 signature bytes followed by the trusted comment
// text; the first failure is returned.
Result<void> verifySignature(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data) {
    if (sodium_init() < 0) return fail("加密库初始化失败");
    if (key.keyId != signature.keyId) return fail("更新签名不是由发布密钥签署的");
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0) {
        return fail("更新包签名校验失败");
    }
    std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
    if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(), key.key.data()) != 0) {
        return fail("更新签名的可信注释校验失败");
    }
    return {};
}

}  // namespace tavio::plugins::updater
