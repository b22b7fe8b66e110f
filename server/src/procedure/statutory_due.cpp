#include "procedure/statutory_due.hpp"

namespace tavio::procedure {

namespace {
const char* weekdayName(const dates::Date& date) {
    static constexpr const char* kNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    return kNames[dates::weekday(date)];
}

// What one rest day is, in the words of a run: "国庆节假期", "周末".
std::string restKind(const DayStatus& status) {
    return status.kind == DayStatus::Kind::Holiday ? status.festival + "假期" : std::string("周末");
}

std::string runText(const dates::Date& from, const dates::Date& to, const std::string& kind) {
    if (from == to) return dates::dateText(from) + (kind == "周末" ? std::string(" 为") + weekdayName(from) : " 为" + kind);
    return dates::dateText(from) + " 至 " + dates::dateText(to) + " 为" + kind;
}

std::string uncoveredYears(const std::vector<int>& years) {
    std::string text;
    for (int year : years) text += (text.empty() ? "" : "、") + std::to_string(year) + " 年";
    return text;
}
}  // namespace

dates::Date periodEnd(const dates::Date& start, const PeriodLength& length) {
    switch (length.unit) {
        case PeriodLength::Unit::Days: return dates::addDays(start, length.count);
        case PeriodLength::Unit::Months: return dates::addMonths(start, length.count);
        case PeriodLength::Unit::Years: return dates::addMonths(start, length.count * 12);
    }
    return start;
}

StatutoryDue deferOverRestDays(const dates::Date& lastDay, RestDayRule rule, const HolidayCalendar& calendar) {
    StatutoryDue result;
    result.raw = result.due = lastDay;
    DayStatus first = calendar.status(lastDay);
    if (rule == RestDayRule::Keep) {
        if (first.isRestDay()) result.reason = runText(lastDay, lastDay, restKind(first)) + "，本期间至期满之日为止，不因节假日延长";
        return result;
    }
    if (first.kind == DayStatus::Kind::MakeupWorkday) {
        result.reason = dates::dateText(lastDay) + " " + weekdayName(lastDay) + "为" + first.festival + "调休上班日，按工作日计算，不顺延";
        return result;
    }
    std::vector<int> uncovered;
    dates::Date day = lastDay;
    DayStatus status = first;
    while (status.isRestDay()) {
        if (!status.covered && (uncovered.empty() || uncovered.back() != day.year)) uncovered.push_back(day.year);
        std::string kind = restKind(status);
        if (!result.runs.empty() && result.runs.back().reason == kind) {
            result.runs.back().to = day;
        } else {
            result.runs.push_back({day, day, kind});
        }
        day = dates::addDays(day, 1);
        status = calendar.status(day);
    }
    if (!status.covered && (uncovered.empty() || uncovered.back() != day.year)) uncovered.push_back(day.year);
    result.due = day;
    result.fallback = !uncovered.empty();
    std::string text;
    for (auto& run : result.runs) {
        run.reason = runText(run.from, run.to, run.reason);
        text += (text.empty() ? "" : "，") + run.reason;
    }
    if (!result.runs.empty()) text += "，顺延至其后第一个工作日 " + dates::dateText(result.due) + " " + weekdayName(result.due);
    if (result.fallback) {
        if (!text.empty()) text += "；";
        text += uncoveredYears(uncovered) + "的节假日安排不在节假日表内，未核对节假日，只按周末顺延，请人工核对";
    }
    result.reason = text;
    return result;
}

StatutoryDue statutoryDue(const dates::Date& start, const PeriodLength& length, RestDayRule rule,
                          const HolidayCalendar& calendar) {
    return deferOverRestDays(periodEnd(start, length), rule, calendar);
}

}  // namespace tavio::procedure
