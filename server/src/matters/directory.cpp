/*
 * Answers questions about a tenant's matters from the store. require reads the matter row, its
 * listed parties and its proceedings on one locked connection, and picks the current proceeding;
 * live is the non-throwing existence check. addProceeding appends a proceeding numbered after the
 * highest one and marks the matter changed in the same transaction, and touch moves updated_at
 * without changing the version.
 */
#include "matters/directory.hpp"

#include "api/api_error.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::matters {

namespace {
// Proceedings in sequence order, with insertion order (rowid) breaking ties between equal
// sequences.
std::vector<ProceedingFacts> proceedingsOf(storage::Connection& db, const std::string& matterId) {
    auto q = db.query(
        "SELECT id, sequence, stage, case_number, court_name FROM matter_proceedings WHERE matter_id = ?"
        " ORDER BY sequence, rowid");
    q.with(matterId);
    std::vector<ProceedingFacts> list;
    while (q.next()) {
        list.push_back({q.text(0), static_cast<int>(q.integer(1)), q.text(2), q.optionalText(3), q.optionalText(4)});
    }
    return list;
}
}  // namespace

// The row lookup filters by tenant and deleted_at, so another tenant's matter, an unknown id and a
// deleted matter all throw the same 404.
MatterFacts MatterDirectory::require(const std::string& tenantId, const std::string& matterId) const {
    auto db = db_.lock();
    MatterFacts facts;
    {
        auto q = db.query(
            "SELECT id, tenant_id, title, case_type, role, status, cause_code, case_no, court, our_party, counterparty"
            " FROM matters WHERE id = ? AND tenant_id = ? AND deleted_at IS NULL");
        q.with(matterId, tenantId);
        if (!q.next()) throw api::ApiError::notFound("案件不存在");
        // Fields fill in MatterFacts member order; the last two start empty and are filled by the
        // two reads below.
        facts = {q.text(0),         q.text(1),         q.text(2),         q.text(3),         q.text(4),
                 q.text(5),         q.optionalText(6), q.optionalText(7), q.optionalText(8), q.optionalText(9),
                 q.optionalText(10), {},               std::nullopt};
    }
    {
        auto q = db.query(
            "SELECT id, name, role, side, entity_type FROM parties WHERE container_kind = 'matter'"
            " AND container_id = ? AND deleted_at IS NULL ORDER BY position, seq");
        q.with(matterId);
        while (q.next()) facts.parties.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)});
    }
    for (auto& p : proceedingsOf(db, matterId)) {
        // The strict greater-than keeps the earliest of equal sequences: for sequences 1, 2, 2 the
        // first proceeding numbered 2 becomes current.
        if (!facts.currentProceeding || p.sequence > facts.currentProceeding->sequence) facts.currentProceeding = p;
    }
    return facts;
}

bool MatterDirectory::live(const std::string& tenantId, const std::string& matterId) const {
    auto db = db_.lock();
    auto q = db.query("SELECT 1 FROM matters WHERE id = ? AND tenant_id = ? AND deleted_at IS NULL");
    q.with(matterId, tenantId);
    return q.next();
}

ProceedingFacts MatterDirectory::addProceeding(const std::string& tenantId, const std::string& matterId,
                                               const std::string& stage, const std::optional<std::string>& caseNumber,
                                               const std::optional<std::string>& courtName) {
    auto db = db_.lock();
    // Throws the 404 before the transaction opens, so nothing is written for a missing or deleted
    // matter.
    require(tenantId, matterId);
    auto tx = db.transaction();
    std::int64_t next = 1;
    {
        // COALESCE makes the first proceeding 1; with sequences 1 and 2 stored, the next is 3.
        auto q = db.query("SELECT COALESCE(MAX(sequence), 0) + 1 FROM matter_proceedings WHERE matter_id = ?");
        q.with(matterId);
        if (q.next()) next = q.integer(0);
    }
    ProceedingFacts p{storage::newId(), static_cast<int>(next), stage, caseNumber, courtName};
    db.query(
           "INSERT INTO matter_proceedings (id, matter_id, sequence, stage, case_number, court_name, created_at)"
           " VALUES (?, ?, ?, ?, ?, ?, ?)")
        .with(p.id, matterId, next, stage, caseNumber, courtName, storage::isoNow())
        .run();
    // The matter's updated_at changes inside the same transaction, so the new proceeding and the
    // moved timestamp commit together.
    touch(matterId);
    tx.commit();
    return p;
}

void MatterDirectory::touch(const std::string& matterId) {
    auto db = db_.lock();
    db.query("UPDATE matters SET updated_at = ? WHERE id = ?").with(storage::isoNow(), matterId).run();
}

// A matter counts as in execution by its case type alone, or when the current proceeding's stage
// name ends with "enforcement".
bool MatterDirectory::inExecution(const MatterFacts& matter) {
    if (matter.caseType == "execution") return true;
    return matter.currentProceeding && matter.currentProceeding->stage.ends_with("enforcement");
}

}  // namespace tavio::matters
