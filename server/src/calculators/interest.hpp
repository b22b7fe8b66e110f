#pragma once
// The interest formulas every calculation of the service shares: simple interest at an
// annual rate, and the doubled interest on delayed performance of a judgment debt.

#include <cstdint>
#include <optional>
#include <string>

#include "calculators/money.hpp"

namespace tavio::calculators {

// Annual rates in ten-thousandths of a percent: 3.45% is 34,500.
inline constexpr std::int64_t kRateScale = 10000;
inline constexpr int kRateDecimals = 4;

// "3.45%"
std::string rateText(std::int64_t units);

// Simple interest in fen: principal × rate × days / 365, halves upward; none when the
// result would pass kMaxResultFen.
std::optional<Fen> simpleInterest(Fen principal, std::int64_t rateUnits, long days);

// 加倍部分债务利息 of one period: the money debt still unperformed × days × 1.75 per ten
// thousand, halves upward.
Fen delayedPerformanceInterest(Fen debt, long days);

}  // namespace tavio::calculators
