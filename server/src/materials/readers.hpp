#pragma once
// Dates and amounts as they are written in Chinese legal text, read by the same rules as the
// calculators' readers: "2024年3月5日", "2024-03-05", "2024.3.5", "二〇二四年三月五日";
// "50,000元", "5万元", "人民币伍万元整", "五万元". Amounts come out in integer fen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::materials {

// A numeral written in Chinese characters only (ordinary or financial capitals):
// "二〇二四" = 2024, "一百五" = 150, "伍万" = 50,000; nothing for anything else.
std::optional<std::int64_t> parseChineseNumber(std::string_view text);

struct DateMention {
    std::string date;  // "YYYY-MM-DD", a day that exists
    std::string text;  // as written
    std::size_t offset;  // byte offset in the searched text
};

struct AmountMention {
    std::int64_t fen;
    std::string text;
    std::size_t offset;
};

// Every full date (with its year) in the text, in order.
std::vector<DateMention> findDates(std::string_view text);
// Every amount of money followed by 元 (or preceded by 人民币/￥), in order.
std::vector<AmountMention> findAmounts(std::string_view text);

// "50,000.00 元" style text of an amount.
std::string amountText(std::int64_t fen);

}  // namespace tavio::materials
