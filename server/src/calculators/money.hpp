#pragma once
// Money is counted in integer fen (1 yuan = 100 fen) from the moment it is read until it
// is answered, so sums never drift; products that can pass 2^63 use a 128-bit integer.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tavio::calculators {

using Fen = std::int64_t;
__extension__ using Wide = __int128;

// The largest amount any calculator accepts: 10^12 yuan.
inline constexpr double kMaxYuan = 1e12;
// The largest result any calculator answers: 10^15 yuan, far below what 64 bits hold.
inline constexpr Fen kMaxResultFen = 100'000'000'000'000'000;

// A yuan amount (already checked to be finite, >= 0 and <= kMaxYuan) in fen, halves upward.
Fen fenFromYuan(double yuan);

// numerator / denominator rounded half upward; numerator >= 0, denominator > 0.
Fen roundedQuotient(Wide numerator, Wide denominator);

// "1,234.50", "2,300": two decimals, a trailing ".00" dropped, thousands separated.
std::string yuanText(Fen fen);

// The amount as a JSON number of yuan: an integer when whole, else with its decimals.
nlohmann::json yuanJson(Fen fen);

// A non-negative number with at most `decimals` decimals, trailing zeros dropped ("3.45", "20").
std::string decimalText(std::int64_t scaled, int decimals);

}  // namespace tavio::calculators
