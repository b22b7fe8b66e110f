#pragma once
// The tenant's matters (案件): creation, the paged list with its search text, the detail
// with proceedings, changes guarded by `version`, and the move into and out of the recycle
// bin. Every read goes through the tenant id, so another tenant's matter is never found.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "api/call.hpp"
#include "api/paging.hpp"
#include "api/validation.hpp"
#include "matters/list_cache.hpp"
#include "reference/case_causes.hpp"
#include "storage/database.hpp"

namespace tavio::matters {

struct MatterFilter {
    std::string keyword;  // trimmed; empty for all
    std::optional<std::string> status{}, caseType{}, role{};
};

class Matters {
public:
    Matters(storage::Database& db, const reference::CaseCauseDictionary& causes) : db_(db), causes_(causes) {}

    nlohmann::json create(const api::Membership& tenant, const api::Principal& user, const nlohmann::json& body);
    // The page as JSON text ({current, pageSize, total, records}): the most read answer of the
    // service is written straight from its rows.
    std::string listPage(const std::string& tenantId, const MatterFilter& filter, const api::Page& page);
    // { matter, proceedings }
    nlohmann::json detail(const std::string& tenantId, const std::string& matterId);
    nlohmann::json update(const std::string& tenantId, const std::string& matterId, const nlohmann::json& body);

    // Moves matters into the recycle bin; all or none (an unknown id answers 404 and
    // nothing is deleted).
    nlohmann::json remove(const std::string& tenantId, const api::Principal& user, const std::vector<std::string>& ids);
    // Recycle bin entries of matters, newest deletion first.
    nlohmann::json deleted(const std::string& tenantId, int limit);
    void restore(const std::string& tenantId, const std::string& matterId);

    // Search hits: id, title, caseNo, court, caseType, role, status; at most limit.
    nlohmann::json search(const std::string& tenantId, const std::string& text, int limit);

private:
    nlohmann::json record(const std::string& tenantId, const std::string& matterId);
    // The keys of the tenant's live matters passing the filter, in list order.
    ListCache::Keys listKeys(storage::Connection& db, const std::string& tenantId, const MatterFilter& filter);
    void checkCause(api::BodyReader& reader, const std::string& caseType, const std::optional<std::string>& code);

    storage::Database& db_;
    const reference::CaseCauseDictionary& causes_;
    ListCache lists_;
};

// Rewrites the search index entry of one matter from its row and its parties; called
// whenever either changes, on the caller's connection.
void indexMatter(storage::Connection& db, const std::string& matterId);

}  // namespace tavio::matters
