#pragma once
// Calendar dates without time of day, counted as day numbers (days since 1970-01-01 in the
// proleptic Gregorian calendar) so that adding and comparing days is plain arithmetic.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tavio::procedure {

struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// Dates a lawyer records or the service computes lie in these years.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2100;

long dayNumber(const Date& date);
Date dateFromDayNumber(long number);
// 0 = Sunday … 6 = Saturday.
int weekday(const Date& date);
bool isWeekend(const Date& date);
int daysInMonth(int year, int month);

Date addDays(const Date& date, long days);
// The same day of the month `months` later, or that month's last day when it is shorter
// (31 January + 1 month = 28 or 29 February).
Date addMonths(const Date& date, int months);
long daysBetween(const Date& from, const Date& to);

// Exactly "YYYY-MM-DD" naming a day that exists in kFirstYear..kLastYear; else none.
std::optional<Date> parseDate(std::string_view text);
std::string dateText(const Date& date);

}  // namespace tavio::procedure
