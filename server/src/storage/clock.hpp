#pragma once
// Time as the service stores and sends it: seconds since the epoch for comparisons,
// ISO 8601 UTC text with milliseconds for records.

#include <cstdint>
#include <string>

namespace tavio::storage {

std::int64_t nowSeconds();
std::int64_t nowMillis();
// "2025-03-01T08:30:00.000Z"
std::string isoFromMillis(std::int64_t millis);
inline std::string isoNow() { return isoFromMillis(nowMillis()); }

}  // namespace tavio::storage
