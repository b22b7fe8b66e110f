#pragma once
// What other families ask about a matter: does it exist in this tenant (and is it out of
// the recycle bin), and what are its case type, our role, parties and current stage. Every
// route under /matters/{matterId} starts with require(), so another tenant's matter, an
// unknown id and a deleted matter all answer the same 404.
//
//   auto matter = directory.require(call.tenant().tenantId, call.param("matterId"));
//   if (matter.caseType == "criminal") ...
//
// Lists of a tenant's records that hang off matters (tasks, events, ...) leave out those of
// matters in the recycle bin: join on `matters` with `deleted_at IS NULL`, or ask live().

#include <optional>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace tavio::matters {

struct PartyFacts {
    std::string id;
    std::string name;
    std::string role;        // plaintiff, defendant, third_party, ...
    std::string side;        // ours, opposing, third, neutral
    std::string entityType;  // natural, organization
};

struct ProceedingFacts {
    std::string id;
    int sequence = 0;
    std::string stage;
    std::optional<std::string> caseNumber;
    std::optional<std::string> courtName;
};

struct MatterFacts {
    std::string id;
    std::string tenantId;
    std::string title;
    std::string caseType;  // civil, criminal, administrative, arbitration, execution
    std::string role;      // plaintiff, defendant
    std::string status;    // active, closed
    std::optional<std::string> causeCode;
    std::optional<std::string> caseNo;
    std::optional<std::string> court;
    std::optional<std::string> ourParty;
    std::optional<std::string> counterparty;
    std::vector<PartyFacts> parties;  // in their listed order
    std::optional<ProceedingFacts> currentProceeding;  // highest sequence, first on a tie
};

class MatterDirectory {
public:
    explicit MatterDirectory(storage::Database& db) : db_(db) {}

    // The live matter of the tenant, or the 404 ApiError "案件不存在".
    MatterFacts require(const std::string& tenantId, const std::string& matterId) const;
    // Whether the tenant has this live matter (no throw).
    bool live(const std::string& tenantId, const std::string& matterId) const;

    // Adds the next proceeding (sequence = highest + 1) when the procedure moves the matter
    // into a new stage; answers it. The matter's updatedAt moves on.
    ProceedingFacts addProceeding(const std::string& tenantId, const std::string& matterId, const std::string& stage,
                                  const std::optional<std::string>& caseNumber,
                                  const std::optional<std::string>& courtName);
    // Marks the matter changed now (work on it moves it up the list); version stays.
    void touch(const std::string& matterId);

    // Whether the matter is in execution: case type execution, or a proceeding in an
    // enforcement stage.
    static bool inExecution(const MatterFacts& matter);

private:
    storage::Database& db_;
};

}  // namespace tavio::matters
