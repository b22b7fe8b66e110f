#pragma once
// Money is counted in integer fen (1 yuan = 100 fen) from the moment it is read until it
// is answered, so sums never drift; products that can pass 2^63 use a 128-bit integer.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavio::calculators {

using Fen = std::int64_t;
__extension__ using Wide = __int128;

// The largest amount any calculator accepts: 10^12 yuan.
inline constexpr double kMaxYuan = 1e12;
// The largest result any calculator answers: 10^15 yuan, far below what 64 bits hold.
inline constexpr Fen kMaxResultFen = 100'000'000'000'000'000;

// A yuan amount (already checked to be finite, >= 0 and <= kMaxYuan) in fen, halves upward.
Fen fenFromYuan(double yuan);

// Decimal yuan text read exactly into fen, as a lawyer writes amounts: commas (， too) and
// white space are ignored, a trailing "万" multiplies by 10,000 ("1.5万" = 15,000). Refused
// (none): a sign, an exponent, other characters, more precision than a fen, or more than
// kMaxYuan.
std::optional<Fen> fenFromDecimalText(std::string_view text);

// A JSON amount of yuan (a number or decimal text) in fen without passing through floating
// point arithmetic: a number is read from its shortest round-trip text, which gives back
// the decimal the sender wrote.
std::optional<Fen> fenFromJson(const nlohmann::json& value);

// numerator / denominator rounded half upward; numerator >= 0, denominator > 0.
Fen roundedQuotient(Wide numerator, Wide denominator);

// "1,234.50", "2,300": two decimals, a trailing ".00" dropped, thousands separated.
std::string yuanText(Fen fen);

// The amount as a JSON number of yuan: an integer when whole, else with its decimals.
nlohmann::json yuanJson(Fen fen);

// A non-negative number with at most `decimals` decimals, trailing zeros dropped ("3.45", "20").
std::string decimalText(std::int64_t scaled, int decimals);

}  // namespace tavio::calculators
