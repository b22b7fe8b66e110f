#pragma once
// The State Council's holiday arrangements: public holidays and the weekend days worked in
// exchange (调休上班日), per year. The table is the one the interface ships (the
// chinese-days package), kept as server/data/holidays/chinese-days.json; a test in the
// interface checks the two are equal.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "dates/calendar.hpp"

namespace tavio::procedure {

struct DayStatus {
    enum class Kind { Workday, Weekend, Holiday, MakeupWorkday };
    Kind kind = Kind::Workday;
    std::string festival;  // for Holiday and MakeupWorkday, e.g. "国庆节"
    bool covered = true;   // false: the table holds no arrangement for the year; weekends only
    bool isRestDay() const { return kind == Kind::Weekend || kind == Kind::Holiday; }
};

class HolidayCalendar {
public:
    // The table built into the program.
    static const HolidayCalendar& shipped();
    // {"holidays": {"YYYY-MM-DD": festival}, "workdays": {"YYYY-MM-DD": festival}}; a
    // malformed table throws.
    static HolidayCalendar fromJson(std::string_view text);

    DayStatus status(const dates::Date& date) const;
    bool covers(int year) const { return coveredYears_.count(year) > 0; }
    int lastCoveredYear() const { return coveredYears_.empty() ? 0 : *coveredYears_.rbegin(); }

private:
    std::map<long, std::string> holidays_;
    std::map<long, std::string> makeupWorkdays_;
    std::set<int> coveredYears_;
};

}  // namespace tavio::procedure
