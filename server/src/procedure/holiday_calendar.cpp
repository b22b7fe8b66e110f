/*
 * Loads the holiday table once from an embedded JSON file into day-number maps and answers, for
 * any date, whether it is a workday, weekend, public holiday or swapped workday.
 */
#include "procedure/holiday_calendar.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "resources/embedded.hpp"

namespace tavio::procedure {

namespace {
// Every key must parse as a YYYY-MM-DD date in 1900..2100 and every value be a non-empty string;
// one bad entry fails the whole table.
std::map<long, std::string> readDays(const nlohmann::json& section, const char* name) {
    if (!section.is_object()) throw std::runtime_error(std::string("holiday table without ") + name);
    std::map<long, std::string> days;
    for (const auto& [key, festival] : section.items()) {
        auto date = dates::parseDate(key);
        if (!date || !festival.is_string() || festival.get_ref<const std::string&>().empty()) {
            throw std::runtime_error("holiday table: bad entry " + key);
        }
        days[dates::dayNumber(*date)] = festival.get<std::string>();
    }
    return days;
}
}  // namespace

const HolidayCalendar& HolidayCalendar::shipped() {
    // Built on first call; if it throws, the next call tries again, as C++ does for a failed
    // static initialiser.
    static const HolidayCalendar calendar = [] {
        auto text = resources::embeddedFile("holidays/chinese-days.json");
        if (!text) throw std::runtime_error("the holiday table is not built in");
        return fromJson(*text);
    }();
    return calendar;
}

HolidayCalendar HolidayCalendar::fromJson(std::string_view text) {
    auto table = nlohmann::json::parse(text);
    HolidayCalendar calendar;
    // value() gives null for a missing section, which readDays rejects, so both sections are
    // required.
    calendar.holidays_ = readDays(table.value("holidays", nlohmann::json()), "holidays");
    calendar.makeupWorkdays_ = readDays(table.value("workdays", nlohmann::json()), "workdays");
    // A year is covered when the table lists its public holidays.
    for (const auto& [number, festival] : calendar.holidays_) {
        calendar.coveredYears_.insert(dates::dateFromDayNumber(number).year);
    }
    return calendar;
}

DayStatus HolidayCalendar::status(const dates::Date& date) const {
    DayStatus status;
    status.kind = dates::isWeekend(date) ? DayStatus::Kind::Weekend : DayStatus::Kind::Workday;
    // For uncovered years the kind stays Weekend or Workday by the weekday alone.
    if (!covers(date.year)) {
        status.covered = false;
        return status;
    }
    long number = dates::dayNumber(date);
    // A date in both maps counts as a holiday.
    if (auto holiday = holidays_.find(number); holiday != holidays_.end()) {
        status.kind = DayStatus::Kind::Holiday;
        status.festival = holiday->second;
    } else if (auto workday = makeupWorkdays_.find(number); workday != makeupWorkdays_.end()) {
        status.kind = DayStatus::Kind::MakeupWorkday;
        status.festival = workday->second;
    }
    return status;
}

}  // namespace tavio::procedure
