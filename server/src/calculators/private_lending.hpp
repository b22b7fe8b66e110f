#pragma once
#include "calculators/calculator.hpp"

namespace tavio::calculators {

// 民间借贷利息: simple interest at the agreed rate (fixed, or a multiple of the one-year
// LPR), never above four times the one-year LPR.
Calculator privateLendingCalculator();

}  // namespace tavio::calculators
