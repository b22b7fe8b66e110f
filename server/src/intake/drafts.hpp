#pragma once
// Case intake drafts (案情草稿) of a matter: an account of the case — typed, recognised from
// a material, dictated or taken from an assistant conversation — the candidates read from
// it, and their confirmation into the matter in one step: the events recorded through the
// procedure (so their deadlines follow), the parties the matter lacks added, and the facts
// kept as a note.
//
// Draft: id, matterId, status (draft | confirmed | discarded), sourceType (manual | chat |
// file | recording), sourceText, sourceRef (object or null), createdAt, updatedAt, version,
// extracted (null until read: { method, methodLabel, parties, facts, extractedAt }),
// candidates (see extraction.hpp), outcome (null until confirmed: { eventIds, partiesAdded,
// noteId, summary: { entries } }).
// Preview: { version, previewToken, summary: { entries: [ { action, taskId, title, dueAt,
// note, ruleCode } ] } } — what confirming would change, worked out by recording the
// candidates and rolling back.

#include <nlohmann/json.hpp>

#include <string>

#include "ai/conversations.hpp"
#include "api/call.hpp"
#include "api/paging.hpp"
#include "matters/container.hpp"
#include "matters/directory.hpp"
#include "matters/notes.hpp"
#include "matters/parties.hpp"
#include "procedure/service.hpp"
#include "reference/routes.hpp"
#include "storage/database.hpp"

namespace tavio::intake {

class IntakeDrafts {
public:
    IntakeDrafts(storage::Database& db, matters::MatterDirectory& directory, const reference::ReferenceData& reference,
                 procedure::CaseProcedure& procedure, ai::Conversations& conversations);

    nlohmann::json list(const std::string& tenantId, const std::string& matterId, const api::Page& page);
    nlohmann::json get(const std::string& tenantId, const std::string& matterId, const std::string& draftId);
    nlohmann::json create(const std::string& tenantId, const std::string& matterId, const std::string& userId,
                          const nlohmann::json& body);
    // The selected pieces of a conversation of the user (all its messages when none are
    // selected) become the account of a new draft.
    nlohmann::json fromChat(const std::string& tenantId, const std::string& matterId, const std::string& userId,
                            const nlohmann::json& body);
    nlohmann::json extract(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                           const nlohmann::json& body);
    nlohmann::json patch(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                         const nlohmann::json& body);
    nlohmann::json preview(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                           const std::string& userId);
    nlohmann::json confirm(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                           const api::Principal& user, const nlohmann::json& body);
    nlohmann::json discard(const std::string& tenantId, const std::string& matterId, const std::string& draftId,
                           const nlohmann::json& body);

private:
    struct Row;
    Row load(const std::string& tenantId, const std::string& matterId, const std::string& draftId);
    nlohmann::json insert(const std::string& tenantId, const std::string& matterId, const std::string& userId,
                          const std::string& sourceType, const std::string& sourceText, const nlohmann::json& sourceRef);
    nlohmann::json record(const std::string& draftId);
    // Every candidate can be recorded: its type is the track's, its date and data are valid,
    // its quotes are the account's. Problems are named "candidates.{n}.{member}".
    void checkRecordable(const matters::MatterFacts& matter, const Row& row);
    nlohmann::json recordAll(const matters::MatterFacts& matter, const Row& row, const std::string& userId);

    storage::Database& db_;
    matters::MatterDirectory& directory_;
    const reference::ReferenceData& reference_;
    procedure::CaseProcedure& procedure_;
    ai::Conversations& conversations_;
    matters::Containers containers_;
    matters::Parties parties_;
    matters::Notes notes_;
};

}  // namespace tavio::intake
