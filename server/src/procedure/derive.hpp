#pragma once
// From the events of a matter that are in force to the deadlines their track's rules give,
// each with the trace of how it was derived. A pure function: the service stores what it
// returns and reconciles it with what it stored before.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "dates/calendar.hpp"
#include "procedure/holiday_calendar.hpp"
#include "procedure/rules.hpp"

namespace tavio::procedure {

struct RecordedEvent {
    std::string id;
    std::string type;
    dates::Date occurredAt;
    nlohmann::json payload = nlohmann::json::object();
    long sequence = 0;  // recording order, to order events of the same day
};

struct DerivedDeadline {
    std::string sourceEventId;
    std::string ruleCode;
    std::string title;
    std::string kind;
    dates::Date dueAt;
    bool suspended = false;
    bool holidayFallback = false;
    bool cancelled = false;
    std::vector<int> reminderOffsets;
    nlohmann::json trace;
};

// `events` are the matter's events in force, in any order.
std::vector<DerivedDeadline> deriveDeadlines(const std::vector<DeadlineRule>& rules,
                                             const std::vector<RecordedEvent>& events,
                                             const HolidayCalendar& calendar);

}  // namespace tavio::procedure
