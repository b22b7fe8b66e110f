#include "core/digest.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace tavio::core {

namespace {

void ensureSodium() {
    // Once per process (sodium_init takes a lock on every call); it fails only when the
    // system offers no randomness, in which case nothing here can work.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

bool isBase64Symbol(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Why the text is not standard padded base64, or an empty text when its shape is right.
std::string base64ShapeProblem(std::string_view text) {
    std::size_t symbols = text.size();
    while (symbols > 0 && text[symbols - 1] == '=') --symbols;
    for (std::size_t i = 0; i < symbols; ++i) {
        if (!isBase64Symbol(text[i])) {
            return "第 " + std::to_string(i + 1) + " 个字符不是 base64 字符";
        }
    }
    if (text.size() % 4 != 0) return "长度不是 4 的倍数";
    if (text.size() - symbols > 2) return "填充符“=”过多";
    return {};
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    // Runs once per file of a listing, so it allocates nothing but its result.
    ensureSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytesOf(bytes), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(digest.size() * 2, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    return hex;
}

std::string base64Encode(std::string_view bytes) {
    ensureSodium();
    const std::size_t length = sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string out(length, '\0');
    sodium_bin2base64(out.data(), out.size(), bytesOf(bytes), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating NUL
    return out;
}

Result<std::string> base64Decode(std::string_view text) {
    ensureSodium();
    if (auto problem = base64ShapeProblem(text); !problem.empty()) return fail(problem);
    std::string out(text.size() / 4 * 3, '\0');
    std::size_t written = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr, &written, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return fail("末尾的编码不规范");
    }
    out.resize(written);
    return out;
}

std::string newUuidV4() {
    ensureSodium();
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[b[i] >> 4]);
        out.push_back(kHex[b[i] & 0x0F]);
    }
    return out;
}

}  // namespace tavio::core
