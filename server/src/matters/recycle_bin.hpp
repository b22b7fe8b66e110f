#pragma once
// The tenant's recycle bin: each family that deletes into it adds a kind ("matter",
// "party", later "workspace", "document", "material") with how to list and restore its
// deleted objects. The bin answers the newest deletions first across kinds.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavio::matters {

struct RecycleKind {
    std::string type;
    // Entries { type, id, title, deletedAt }, newest first, at most limit.
    std::function<nlohmann::json(const std::string& tenantId, int limit)> list;
    // Brings the object back; throws the 404 ApiError when the bin holds no such object.
    std::function<void(const std::string& tenantId, const std::string& id)> restore;
};

class RecycleBin {
public:
    void add(RecycleKind kind) { kinds_.push_back(std::move(kind)); }
    bool knows(const std::string& type) const;
    nlohmann::json list(const std::string& tenantId, const std::optional<std::string>& type, int limit) const;
    void restore(const std::string& tenantId, const std::string& type, const std::string& id) const;

private:
    std::vector<RecycleKind> kinds_;
};

}  // namespace tavio::matters
