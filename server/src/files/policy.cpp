/*
 * Builds and reads back the upload policy document and the signed form fields a client posts with
 * an upload. encodePolicy turns an UploadPolicy into JSON with an ISO expiration and a conditions
 * array and base64-encodes it. formFields signs that exact base64 text. decodePolicy reverses the
 * encoding and accepts only a document that has every required condition and a key equal to
 * tenantId/fileId. The ISO helpers convert epoch seconds to and from the fixed 20-character UTC
 * form.
 */
#include "files/policy.hpp"

#include <sodium.h>

#include <ctime>

namespace tavio::files {

using nlohmann::json;

// gmtime_r gives UTC; strftime writes 20 characters plus a NUL into the 32-byte buffer.
std::string isoSeconds(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::optional<std::int64_t> parseIsoSeconds(std::string_view text) {
    // "2026-12-15T18:30:00Z"
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t len) -> int {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            // Any non-digit makes the field -1, which the range check below rejects.
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    std::tm utc{};
    int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60) {
        return std::nullopt;
    }
    // timegm reads the fields as UTC, so the result does not depend on the server's time zone.
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&utc));
}

namespace {
std::string base64(std::string_view bytes) {
    // The encoded length includes a terminating NUL, which is cut off below.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.find('\0'));
    return out;
}

std::optional<std::string> unbase64(std::string_view text) {
    // Empty text and text over 8192 characters are refused before decoding. The decoded bytes are
    // never longer than the text, so a buffer of text.size() is enough.
    if (text.empty() || text.size() > 8192) return std::nullopt;
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    // No characters are set to be ignored, so whitespace or any non-base64 character fails the
    // decode.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}
}  // namespace

std::string encodePolicy(const UploadPolicy& p) {
    // formFields signs the base64 of this dump, so any change to these conditions or their order
    // changes the signature of every newly issued credential.
    json doc = {{"expiration", isoSeconds(p.expiresAt)},
                {"conditions", json::array({json{{"bucket", p.tenantId}}, json::array({"eq", "$key", p.key}),
                                            json::array({"eq", "$Content-Type", p.contentType}),
                                            json::array({"content-length-range", 1, p.maxSize}),
                                            json{{"x-tavio-file-id", p.fileId}}})}};
    return base64(doc.dump());
}

std::optional<UploadPolicy> decodePolicy(std::string_view text) {
    auto raw = unbase64(text);
    if (!raw) return std::nullopt;
    // Parsing without exceptions: invalid JSON gives a discarded value, which is not an object and
    // so is refused.
    json doc = json::parse(*raw, nullptr, false);
    if (!doc.is_object() || !doc.contains("expiration") || !doc["expiration"].is_string()) return std::nullopt;
    auto expires = parseIsoSeconds(doc["expiration"].get<std::string>());
    if (!expires || !doc.contains("conditions") || !doc["conditions"].is_array()) return std::nullopt;
    UploadPolicy p;
    p.expiresAt = *expires;
    bool range = false;
    for (const auto& c : doc["conditions"]) {
        // Single-member object conditions: a non-string value refuses the whole document, and
        // unknown names are skipped.
        if (c.is_object() && c.size() == 1) {
            auto [name, value] = *c.items().begin();
            if (!value.is_string()) return std::nullopt;
            if (name == "bucket") p.tenantId = value.get<std::string>();
            else if (name == "x-tavio-file-id") p.fileId = value.get<std::string>();
        } else if (c.is_array() && c.size() == 3 && c[0] == "eq" && c[1].is_string() && c[2].is_string()) {
            if (c[1] == "$key") p.key = c[2].get<std::string>();
            else if (c[1] == "$Content-Type") p.contentType = c[2].get<std::string>();
        } else if (c.is_array() && c.size() == 3 && c[0] == "content-length-range" && c[2].is_number_integer()) {
            p.maxSize = c[2].get<std::int64_t>();
            range = true;
        }
    }
    // Every field has to be present and consistent: tenant "t1" and file "f1" need the key
    // "t1/f1".
    if (p.tenantId.empty() || p.fileId.empty() || p.key != p.tenantId + "/" + p.fileId || p.contentType.empty() ||
        !range || p.maxSize <= 0) {
        return std::nullopt;
    }
    return p;
}

// The signature covers the same base64 string that goes out as the "policy" field, so a check can
// compare the posted bytes without re-encoding them; the credential field carries the tenant id.
json formFields(const UploadPolicy& policy, const SigningKey& key) {
    std::string encoded = encodePolicy(policy);
    return {{"key", policy.key},
            {"Content-Type", policy.contentType},
            {"policy", encoded},
            {"x-tavio-algorithm", kAlgorithm},
            {"x-tavio-credential", policy.tenantId},
            {"x-tavio-signature", key.sign(encoded)}};
}

}  // namespace tavio::files
