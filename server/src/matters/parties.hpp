#pragma once
// The parties (当事人) of a container in the order the lawyer keeps them. Removal moves a
// party into the recycle bin; restoring puts it back at the end of the list.
//
// Party: id, name, role, side, entityType, serviceAddress ({ address, phone? } or null),
// agents ([ { name, kind, firm? } ]), details (text or null), sourceRefs (list), version,
// createdAt, updatedAt.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "matters/container.hpp"
#include "storage/database.hpp"

namespace tavio::matters {

// The recognised text of a material of the container, or none when the container holds no
// such material (supplied by the materials family once it exists).
using MaterialText = std::function<std::optional<std::string>(const ContainerRef&, const std::string& materialId)>;

class Parties {
public:
    Parties(storage::Database& db, const Containers& containers) : db_(db), containers_(containers) {}

    nlohmann::json list(const ContainerRef& container);
    nlohmann::json create(const ContainerRef& container, const nlohmann::json& body);
    nlohmann::json update(const ContainerRef& container, const std::string& partyId, const nlohmann::json& body);
    void remove(const ContainerRef& container, const std::string& partyId);
    nlohmann::json reorder(const ContainerRef& container, const nlohmann::json& body);
    // Candidates read by rules from the texts of the given materials.
    nlohmann::json extract(const ContainerRef& container, const nlohmann::json& body);

    void setMaterialText(MaterialText source) { materialText_ = std::move(source); }

    nlohmann::json deleted(const std::string& tenantId, int limit);
    void restore(const std::string& tenantId, const std::string& partyId);
    // Party names matching the search text: id, title (the name), matterId, role, side.
    nlohmann::json search(const std::string& tenantId, const std::string& text, int limit);

private:
    nlohmann::json record(const ContainerRef& container, const std::string& partyId);
    nlohmann::json all(const ContainerRef& container);
    void index(const std::string& partyId);

    storage::Database& db_;
    const Containers& containers_;
    MaterialText materialText_;
};

// Parties named in a document's text by rules ("原告：张三，男，…住…", "被告：某某有限公司，
// 住所地…", "委托诉讼代理人：李律师，某某律师事务所律师"): name, role, side (from our role
// when known), entityType, serviceAddress, agents, confidence.
nlohmann::json partiesInText(const std::string& text, const std::string& ourRole);

}  // namespace tavio::matters
