#pragma once
// Paged lists: the query carries `current` (from 1) and `pageSize`; the answer carries
// `current`, `pageSize`, `records` (the page) and `total` (all matching).

#include <nlohmann/json.hpp>

#include <cstdint>

#include "http/call.hpp"

namespace tavio::http {

struct Page {
    std::int64_t current = 1;
    std::int64_t pageSize = 20;
    std::int64_t offset() const { return (current - 1) * pageSize; }
};

inline constexpr std::int64_t kMaxPageSize = 100;

// Reads `current` and `pageSize` from the query; bad values answer VALIDATION_FAILED.
Page readPage(const Call& call, std::int64_t defaultSize = 20);

nlohmann::json pageBody(const Page& page, nlohmann::json records, std::int64_t total);

}  // namespace tavio::http
