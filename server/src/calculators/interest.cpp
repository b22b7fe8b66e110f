#include "calculators/interest.hpp"

namespace tavio::calculators {

namespace {
// 1.75 per ten thousand a day is 175 per million.
constexpr std::int64_t kDailyPerMillion = 175;
}  // namespace

std::string rateText(std::int64_t units) { return decimalText(units, kRateDecimals) + "%"; }

std::optional<Fen> simpleInterest(Fen principal, std::int64_t rateUnits, long days) {
    Wide numerator = static_cast<Wide>(principal) * rateUnits * days;
    Wide denominator = static_cast<Wide>(365) * 100 * kRateScale;
    if (numerator / denominator > kMaxResultFen) return std::nullopt;
    return roundedQuotient(numerator, denominator);
}

Fen delayedPerformanceInterest(Fen debt, long days) {
    return roundedQuotient(static_cast<Wide>(debt) * days * kDailyPerMillion, 1'000'000);
}

}  // namespace tavio::calculators
