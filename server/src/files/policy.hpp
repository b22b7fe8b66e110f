#pragma once
// Upload policies in the shape of the browser form-post of S3-compatible stores: a base64
// JSON document with an expiration and conditions (bucket = tenant, exact key and content
// type, a content-length range), signed with HMAC-SHA256. The form fields a client posts
// are the ones uploadCredential answers, so a deployment can point uploads at such a store.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/signing.hpp"

namespace tavio::files {

inline constexpr std::string_view kAlgorithm = "TAVIO-HMAC-SHA256";

struct UploadPolicy {
    std::string tenantId;
    std::string fileId;
    std::string key;          // "<tenantId>/<fileId>"
    std::string contentType;
    std::int64_t maxSize = 0;     // bytes
    std::int64_t expiresAt = 0;   // seconds since the epoch
};

// The base64 text of the policy document.
std::string encodePolicy(const UploadPolicy& policy);
// Reads a policy document back; nothing when it is not one of ours.
std::optional<UploadPolicy> decodePolicy(std::string_view base64);

// The form fields of a credential, "file" excluded (the client adds it last).
nlohmann::json formFields(const UploadPolicy& policy, const SigningKey& key);

// ISO 8601 UTC text (seconds) and back; parse answers nothing for any other shape.
std::string isoSeconds(std::int64_t seconds);
std::optional<std::int64_t> parseIsoSeconds(std::string_view text);

}  // namespace tavio::files
