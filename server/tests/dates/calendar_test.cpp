/*
 * Tests date reading and date arithmetic. The parseDate table fixes three year ranges: the default
 * range accepts 1900 to 2100, kSince1900 accepts 1900 to 9999, and kAnyYear accepts 0001 to 9999.
 * The second test runs day numbers, weekdays, day differences and month steps against known dates.
 */
#include "dates/calendar.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tavio::dates;

// value() throws when the text does not parse, so a mistyped test date fails the test at once
// rather than producing a wrong date.
Date date(const char* text) { return parseDate(text).value(); }

// One table for every range: a text is a date when it is exactly "YYYY-MM-DD", the day
// exists, and its year lies in the range asked for.
TEST(Calendar, ReadsOnlyExistingDaysOfTheYearsAskedFor) {
    // The three columns are the default range, kSince1900 and kAnyYear; for example, 1899-12-31
    // passes only kAnyYear, and year 0000 passes none of them.
    struct Case {
        const char* text;
        bool record, since1900, any;
    } cases[] = {
        {"2024-02-29", true, true, true},     {"2025-02-29", false, false, false},
        {"1900-02-29", false, false, false},  {"2000-02-29", true, true, true},
        {"1900-01-01", true, true, true},     {"1899-12-31", false, false, true},
        {"2100-12-31", true, true, true},     {"2101-01-01", false, true, true},
        {"9999-12-31", false, true, true},    {"0001-01-01", false, false, true},
        {"0000-01-01", false, false, false},  {"2026-04-31", false, false, false},
        {"2026-13-01", false, false, false},  {"2026-00-10", false, false, false},
        {"2026-4-01", false, false, false},   {"20260101", false, false, false},
        {"+026-01-01", false, false, false},  {"2026-01-0x", false, false, false},
        {"2026-01-01x", false, false, false}, {"２０２６-04-01", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDate(c.text).has_value(), c.record);
        EXPECT_EQ(parseDate(c.text, kSince1900).has_value(), c.since1900);
        EXPECT_EQ(parseDate(c.text, kAnyYear).has_value(), c.any);
    }
}

TEST(Calendar, CountsDaysMonthsAndWeekdays) {
    // Day numbers round-trip across the covered centuries, and weekdays follow them.
    for (long n = dayNumber(date("1900-01-01")); n <= dayNumber(date("2100-12-31")); n += 97) {
        EXPECT_EQ(dayNumber(dateFromDayNumber(n)), n);
    }
    // Day 0 is 1970-01-01, so earlier dates have negative day numbers.
    EXPECT_EQ(dayNumber(date("1970-01-01")), 0);
    // Monday is 1 and Saturday is 6: 1900-01-01 was a Monday and 2026-02-28 a Saturday.
    EXPECT_EQ(weekday(date("2026-02-28")), 6);
    EXPECT_EQ(weekday(date("1900-01-01")), 1);

    // daysBetween(a, b) is b minus a, so a reversed pair is negative, as the -100 below shows.
    EXPECT_EQ(daysBetween(date("2026-01-01"), date("2026-12-31")), 364);
    EXPECT_EQ(daysBetween(date("2024-01-01"), date("2025-01-01")), 366);
    EXPECT_EQ(daysBetween(date("2026-04-11"), date("2026-01-01")), -100);
    EXPECT_EQ(dateText(addDays(date("2024-02-28"), 1)), "2024-02-29");
    EXPECT_EQ(dateText(addDays(date("2026-12-31"), 1)), "2027-01-01");
    // A month step clamps to the last day of the target month, whether or not that month is in a
    // leap year.
    EXPECT_EQ(dateText(addMonths(date("2026-01-31"), 1)), "2026-02-28");
    EXPECT_EQ(dateText(addMonths(date("2024-01-31"), 1)), "2024-02-29");
    EXPECT_EQ(dateText(addMonths(date("2025-11-30"), 3)), "2026-02-28");
    EXPECT_EQ(dateText(addMonths(date("2024-02-29"), 12)), "2025-02-28");
}

}  // namespace
