#pragma once
#include "calculators/calculator.hpp"

namespace tavio::calculators {

// 迟延履行期间的加倍部分债务利息: 1.75 per ten thousand a day on the money debt still
// unperformed, with performance in parts stopping the interest on each part.
Calculator delayedPerformanceCalculator();

}  // namespace tavio::calculators
