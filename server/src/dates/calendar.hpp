#pragma once
// The service's one calendar: dates without time of day, read from "YYYY-MM-DD", counted as
// day numbers (days since 1970-01-01 in the proleptic Gregorian calendar) so that adding and
// comparing days is plain arithmetic. Deadlines, calculators, the ledger and the checks of
// dates sent to the service all count on it.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tavio::dates {

struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// The years a text may name. Deadlines a lawyer records or the service computes lie in
// kRecordYears; calculators, the ledger and work records count to any later year; a date
// field of a request only needs a real day.
struct YearRange {
    int first;
    int last;
};
inline constexpr YearRange kRecordYears{1900, 2100};
inline constexpr YearRange kSince1900{1900, 9999};
inline constexpr YearRange kAnyYear{1, 9999};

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

// Exactly "YYYY-MM-DD" naming a day that exists in `years`; else none.
std::optional<Date> parseDate(std::string_view text, YearRange years = kRecordYears);
std::string dateText(const Date& date);

// Today on the calendar of China (UTC+8), where the lawyer's days are counted.
Date todayInChina();

}  // namespace tavio::dates
