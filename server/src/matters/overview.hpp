#pragma once
// The case overview (案情概览) of a matter, composed by rules from what the matter records
// — its facts, parties and stage — so a lawyer gets a first page without any model. Each
// change is a numbered version; locked paragraphs survive regeneration; any version can be
// restored (as a new version). Adopted conclusions (saved from AI answers) sit beside it.
//
// GET overview → { overview (absent before the first one), stale, currentInputHash }.
// overview: status (ready), paragraphs [ { key, sourceId, title, text, locked, sourceIds } ],
// issues [ { id, title, text } ], missingFacts [ text ], evidenceMap [], version,
// currentVersionNo, generatedAt, inputHash, error (null).
// regenerate → { overview, queued: false }; patch { version, paragraphs: [ { id, text?,
// locked? } ] } → overview; versions → { versions: [ { versionNo, author, createdAt } ] };
// restore → overview; markdown → { markdown }.
// Conclusions: { id, text, conversationId, messageId, sources, adoptedAt }; list answers
// { conclusions }.

#include <nlohmann/json.hpp>

#include "api/call.hpp"
#include "matters/directory.hpp"
#include "reference/routes.hpp"
#include "storage/database.hpp"

namespace tavio::matters {

class Overviews {
public:
    Overviews(storage::Database& db, MatterDirectory& directory, const reference::ReferenceData& reference)
        : db_(db), directory_(directory), reference_(reference) {}

    nlohmann::json get(const std::string& tenantId, const std::string& matterId);
    nlohmann::json regenerate(const std::string& tenantId, const std::string& matterId);
    nlohmann::json patch(const std::string& tenantId, const std::string& matterId, const nlohmann::json& body);
    nlohmann::json versions(const std::string& tenantId, const std::string& matterId);
    nlohmann::json restore(const std::string& tenantId, const std::string& matterId, const std::string& versionNo);
    nlohmann::json markdown(const std::string& tenantId, const std::string& matterId);

    nlohmann::json conclusions(const std::string& tenantId, const std::string& matterId);
    nlohmann::json conclusion(const std::string& tenantId, const std::string& matterId, const std::string& id);
    nlohmann::json adopt(const std::string& tenantId, const std::string& matterId, const api::Principal& user,
                         const nlohmann::json& body);
    void removeConclusion(const std::string& tenantId, const std::string& matterId, const std::string& id);

private:
    // What the rules read, and its hash (the overview is stale when they differ).
    struct Inputs {
        nlohmann::json facts;
        std::string hash;
    };
    Inputs inputs(const MatterFacts& matter);
    nlohmann::json compose(const MatterFacts& matter, const nlohmann::json& facts);
    std::optional<nlohmann::json> current(const std::string& matterId);
    nlohmann::json save(const std::string& matterId, const nlohmann::json& body, const std::string& inputHash,
                        const std::string& author);

    storage::Database& db_;
    MatterDirectory& directory_;
    const reference::ReferenceData& reference_;
};

}  // namespace tavio::matters
