#pragma once
// The execution ledger (执行台账) of a matter in execution: enforceable titles, the
// obligations they impose, the payments received, and the settlement of what is still
// outstanding. Money is stored in fen and answered in yuan.
//
// Title: id, kind (judgment | ruling | mediation | arbitration | notarized | other), docNo,
//   issuedBy, effectiveAt (YYYY-MM-DD), summary (text or null), status (confirmed | void),
//   version, createdAt, updatedAt.
// Obligation: id, titleId, kind (monetary | non_monetary), description, principal, fees
//   (yuan; 0 for non_monetary), interestSpec ({ kind: none } | { kind: fixed,
//   annualRatePercent, from, to? } | { kind: lpr, multiple, lprPercent, from, to? } —
//   lprPercent is the one-year LPR the multiple applies to), delayFrom (YYYY-MM-DD or
//   null), status (open | settled | terminated), version, createdAt, updatedAt.
// Repayment: id, obligationId, paidAt, amount, note, allocation { fees, interest,
//   principal, excess }, createdAt. Allocations are recalculated whenever a payment or
//   the obligation's terms change, and on recalc.
// Summary (query asOf, default today in China): { asOf, totals { principal, interest,
//   fees, paid, total }, obligations: [ { obligation, balance { total, principal, interest,
//   accruedInterest, fees, paidPrincipal, paidInterest, paidFees } } ] } — `interest` is
//   the agreed interest, `accruedInterest` the doubled interest on delayed performance;
//   terminated obligations are listed but left out of the totals.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "dates/calendar.hpp"
#include "matters/directory.hpp"
#include "storage/database.hpp"
#include "storage/migrations.hpp"

namespace tavio::ledger {

// The ledger's tables.
storage::Schema schema();

class Ledger {
public:
    Ledger(storage::Database& db, matters::MatterDirectory& directory);

    nlohmann::json titles(const std::string& tenantId, const std::string& matterId);
    nlohmann::json createTitle(const std::string& tenantId, const std::string& matterId, const nlohmann::json& body);
    nlohmann::json updateTitle(const std::string& tenantId, const std::string& matterId, const std::string& titleId,
                               const nlohmann::json& body);
    void removeTitle(const std::string& tenantId, const std::string& matterId, const std::string& titleId);

    nlohmann::json obligations(const std::string& tenantId, const std::string& matterId);
    nlohmann::json createObligation(const std::string& tenantId, const std::string& matterId, const nlohmann::json& body);
    nlohmann::json updateObligation(const std::string& tenantId, const std::string& matterId,
                                    const std::string& obligationId, const nlohmann::json& body);
    void removeObligation(const std::string& tenantId, const std::string& matterId, const std::string& obligationId);
    // Re-allocates every payment of the obligation; answers { obligation, repayments }.
    nlohmann::json recalc(const std::string& tenantId, const std::string& matterId, const std::string& obligationId);

    nlohmann::json repayments(const std::string& tenantId, const std::string& matterId);
    nlohmann::json createRepayment(const std::string& tenantId, const std::string& matterId, const nlohmann::json& body);
    void removeRepayment(const std::string& tenantId, const std::string& matterId, const std::string& repaymentId);

    nlohmann::json summary(const std::string& tenantId, const std::string& matterId,
                           const dates::Date& asOf);

private:
    // The matter, checked to be the tenant's and in execution (409 NOT_EXECUTION_MATTER).
    void requireExecution(const std::string& tenantId, const std::string& matterId);
    nlohmann::json title(const std::string& matterId, const std::string& titleId);
    nlohmann::json obligation(const std::string& matterId, const std::string& obligationId);
    void reallocate(const std::string& obligationId);

    storage::Database& db_;
    matters::MatterDirectory& directory_;
};

}  // namespace tavio::ledger
