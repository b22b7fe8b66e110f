#pragma once
// The last day of a period, as 民法典 第二百零一至二百零三条 and 民事诉讼法 第八十五条 count it:
// the start day is not counted; months and years end on the corresponding day of the last
// month, or on its last day when it has none; a last day that is a statutory rest day (a
// weekend or a public holiday) moves to the first working day after the rest days, and a
// weekend day the State Council made a working day (调休上班日) is a working day.

#include <string>
#include <vector>

#include "dates/calendar.hpp"
#include "procedure/holiday_calendar.hpp"

namespace tavio::procedure {

struct PeriodLength {
    enum class Unit { Days, Months, Years };
    Unit unit = Unit::Days;
    int count = 0;
};

// Whether a last day on a rest day moves. Periods of custody end on their calendar day
// (刑事诉讼法 第一百零五条); so do the court's seizure terms.
enum class RestDayRule { Defer, Keep };

// A run of consecutive rest days of one kind that the last day passed over.
struct RestRun {
    dates::Date from;
    dates::Date to;
    std::string reason;  // "2025-10-01 至 2025-10-08 为国庆节假期"
};

struct StatutoryDue {
    dates::Date raw;  // the end of the period before any deferral
    dates::Date due;  // the last day after deferral
    bool fallback = false;       // a day checked lies in a year the holiday table lacks
    std::vector<RestRun> runs;   // rest days passed over, in order
    std::string reason;          // the deferral in words; empty when nothing needs saying
};

dates::Date periodEnd(const dates::Date& start, const PeriodLength& length);

// The first working day from `lastDay` on (the day itself when it is one).
StatutoryDue deferOverRestDays(const dates::Date& lastDay, RestDayRule rule, const HolidayCalendar& calendar);

StatutoryDue statutoryDue(const dates::Date& start, const PeriodLength& length, RestDayRule rule,
                          const HolidayCalendar& calendar);

}  // namespace tavio::procedure
