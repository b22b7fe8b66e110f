#pragma once
// Settling one money obligation of an execution: walking through time from its start,
// interest accrues on the principal still unpaid, and each payment is allocated in turn —
// fees first, then interest, then principal; the doubled interest on delayed performance
// last of all, as the law orders it to be paid after the money debt itself. The same walk
// allocates the payments and answers the outstanding balance on any day, so the two never
// disagree. All sums are integer fen.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calculators/money.hpp"
#include "dates/calendar.hpp"

namespace tavio::ledger {

using calculators::Fen;

struct InterestTerms {
    std::int64_t rateUnits = 0;  // annual rate in ten-thousandths of a percent; 0 for none
    std::optional<dates::Date> from, to;  // interest runs after `from` up to `to` (or without end)
};

struct ObligationTerms {
    Fen principal = 0;
    Fen fees = 0;
    InterestTerms interest;
    std::optional<dates::Date> delayFrom;  // doubled interest runs after this day
};

struct Payment {
    dates::Date paidAt;
    Fen amount = 0;
};

struct Allocation {
    Fen fees = 0, interest = 0, principal = 0;
    Fen excess = 0;  // paid beyond everything owed on that day
};

struct Balance {
    Fen total = 0, principal = 0, interest = 0, accruedInterest = 0, fees = 0;
    Fen paidPrincipal = 0, paidInterest = 0, paidFees = 0;
};

struct Settlement {
    std::vector<Allocation> allocations;  // one per payment, in the order given
    Balance balance;                      // as of the settlement day
};

// `payments` must be in paying order (by day; equal days in the order received) and none
// after `asOf`.
Settlement settle(const ObligationTerms& terms, const std::vector<Payment>& payments, const dates::Date& asOf);

}  // namespace tavio::ledger
