#pragma once
// Paged lists: the query carries `current` (from 1) and `pageSize`; the answer carries
// `current`, `pageSize`, `records` (the page) and `total` (all matching); storage::pagedList
// reads and answers the page.

#include "api/call.hpp"
#include "storage/paged_list.hpp"

namespace tavio::api {

using storage::Page;

// Reads `current` and `pageSize` from a query with nothing else to read; bad values answer
// VALIDATION_FAILED. Routes that read more use QueryReader::page().
Page readPage(const Call& call, std::int64_t defaultSize = 20);

}  // namespace tavio::api
