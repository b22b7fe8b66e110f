#include "ledger/settlement.hpp"

#include <algorithm>

#include "calculators/interest.hpp"

namespace tavio::ledger {

using dates::daysBetween;

Settlement settle(const ObligationTerms& terms, const std::vector<Payment>& payments, const dates::Date& asOf) {
    Settlement out;
    Fen principal = terms.principal, fees = terms.fees;
    Fen interestDue = 0, delayedDue = 0;
    std::optional<dates::Date> interestFrom = terms.interest.rateUnits > 0 ? terms.interest.from : std::nullopt;
    std::optional<dates::Date> delayedFrom = terms.delayFrom;

    // Interest on the unpaid principal from where each kind last stopped up to `day`.
    auto accrueTo = [&](const dates::Date& day) {
        if (interestFrom) {
            dates::Date end = day;
            if (terms.interest.to && daysBetween(*terms.interest.to, end) > 0) end = *terms.interest.to;
            long days = daysBetween(*interestFrom, end);
            if (days > 0) {
                interestDue += calculators::simpleInterest(principal, terms.interest.rateUnits, days).value_or(0);
                interestFrom = end;
            }
        }
        if (delayedFrom) {
            long days = daysBetween(*delayedFrom, day);
            if (days > 0) {
                delayedDue += calculators::delayedPerformanceInterest(principal, days);
                delayedFrom = day;
            }
        }
    };
    auto take = [](Fen& left, Fen& owed) {
        Fen part = std::min(left, owed);
        left -= part;
        owed -= part;
        return part;
    };

    for (const auto& payment : payments) {
        accrueTo(payment.paidAt);
        Allocation a;
        Fen left = payment.amount;
        a.fees = take(left, fees);
        a.interest = take(left, interestDue);
        a.principal = take(left, principal);
        a.interest += take(left, delayedDue);
        a.excess = left;
        out.balance.paidFees += a.fees;
        out.balance.paidInterest += a.interest;
        out.balance.paidPrincipal += a.principal;
        out.allocations.push_back(a);
    }
    accrueTo(asOf);
    out.balance.principal = principal;
    out.balance.fees = fees;
    out.balance.interest = interestDue;
    out.balance.accruedInterest = delayedDue;
    out.balance.total = principal + fees + interestDue + delayedDue;
    return out;
}

}  // namespace tavio::ledger
