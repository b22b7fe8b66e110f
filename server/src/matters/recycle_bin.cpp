/*
 * Merges the deleted objects of every registered kind for one tenant. list asks each kind, or only
 * the one named by type, for up to limit entries, sorts them newest deletedAt first and cuts to
 * limit; restore hands off to the kind of that type.
 */
#include "matters/recycle_bin.hpp"

#include <algorithm>

#include "api/api_error.hpp"

namespace tavio::matters {

bool RecycleBin::knows(const std::string& type) const {
    return std::any_of(kinds_.begin(), kinds_.end(), [&](const RecycleKind& k) { return k.type == type; });
}

nlohmann::json RecycleBin::list(const std::string& tenantId, const std::optional<std::string>& type, int limit) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& kind : kinds_) {
        if (type && kind.type != *type) continue;
        // Each kind may return up to limit entries, so the merge can hold several times limit
        // before trimming.
        for (auto& entry : kind.list(tenantId, limit)) entries.push_back(std::move(entry));
    }
    // ISO times compare as text.
    std::stable_sort(entries.begin(), entries.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        // Descending text order; the stable sort keeps registration order among equal timestamps.
        return a["deletedAt"].get<std::string>() > b["deletedAt"].get<std::string>();
    });
    if (entries.size() > static_cast<std::size_t>(limit)) entries.erase(entries.begin() + limit, entries.end());
    return entries;
}

void RecycleBin::restore(const std::string& tenantId, const std::string& type, const std::string& id) const {
    for (const auto& kind : kinds_) {
        // The first kind registered under a type wins.
        if (kind.type == type) return kind.restore(tenantId, id);
    }
    // An unknown type answers the same 404 as a missing object.
    throw api::ApiError::notFound("回收站里没有这项内容");
}

}  // namespace tavio::matters
