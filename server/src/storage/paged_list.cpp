/*
 * Builds the body of a paged list from a page, its mapped records and the total count of matching
 * rows.
 */
#include "storage/paged_list.hpp"

namespace tavio::storage {

nlohmann::json pageBody(const Page& page, nlohmann::json records, std::int64_t total) {
    return {{"current", page.current}, {"pageSize", page.pageSize}, {"records", std::move(records)}, {"total", total}};
}

}  // namespace tavio::storage
