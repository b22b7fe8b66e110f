#pragma once
// The one way to answer a paged list: count the matching rows, read one page of them, map
// each row to its record, and give the page body the client reads:
// {"current", "pageSize", "records", "total"}.
//
//   return storage::pagedList(db, page,
//       {.count = "SELECT COUNT(*) FROM memberships WHERE tenant_id = ?",
//        .rows = "SELECT user_id, role FROM memberships WHERE tenant_id = ? ORDER BY seq"},
//       [](const storage::Query& row) { return nlohmann::json{{"userId", row.text(0)}}; },
//       tenantId);

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/database.hpp"

namespace tavio::storage {

struct Page {
    std::int64_t current = 1;  // from 1
    std::int64_t pageSize = 20;
    std::int64_t offset() const { return (current - 1) * pageSize; }
};

struct PagedSql {
    std::string_view count;  // SELECT COUNT(*) ... with the list's parameters
    std::string_view rows;   // the list's SELECT ... ORDER BY, without LIMIT; same parameters
};

nlohmann::json pageBody(const Page& page, nlohmann::json records, std::int64_t total);

template <class MapRow, class... Params>
nlohmann::json pagedList(Connection& db, const Page& page, PagedSql sql, MapRow&& mapRow, const Params&... params) {
    std::int64_t total = 0;
    {
        auto q = db.query(sql.count);
        q.with(params...);
        if (q.next()) total = q.integer(0);
    }
    nlohmann::json records = nlohmann::json::array();
    if (page.offset() < total) {
        auto q = db.query(std::string(sql.rows) + " LIMIT ? OFFSET ?");
        q.with(params..., page.pageSize, page.offset());
        while (q.next()) records.push_back(mapRow(static_cast<const Query&>(q)));
    }
    return pageBody(page, std::move(records), total);
}

}  // namespace tavio::storage
