#pragma once
// Calendar dates without time of day, as the calculators read ("YYYY-MM-DD") and count them.

#include <optional>
#include <string>
#include <string_view>

namespace tavio::calculators {

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

// Exactly "YYYY-MM-DD" naming a day that exists; anything else is none.
std::optional<CivilDate> parseCivilDate(std::string_view text);

// Whole calendar days from a to b (b - a).
long daysBetween(const CivilDate& a, const CivilDate& b);

std::string civilDateText(const CivilDate& date);

// The date of a day number (days since 1970-01-01).
CivilDate civilDateFromDays(long days);
// Today on the calendar of China (UTC+8), where the lawyer's days are counted.
CivilDate todayInChina();

}  // namespace tavio::calculators
