#pragma once
// Paged lists: the query carries `current` (from 1) and `pageSize`; the answer carries
// `current`, `pageSize`, `records` (the page) and `total` (all matching); storage::pagedList
// reads and answers the page.

#include <nlohmann/json.hpp>

#include <cstdint>

#include "api/call.hpp"
#include "storage/paged_list.hpp"

namespace tavio::api {

using storage::Page;

inline constexpr std::int64_t kMaxPageSize = 100;

// Reads `current` and `pageSize` from the query; bad values answer VALIDATION_FAILED.
Page readPage(const Call& call, std::int64_t defaultSize = 20);

}  // namespace tavio::api
