/*
 * Turns a matter's recorded events and its track's deadline rules into dated deadlines, each
 * carrying a JSON trace of how it was reached. Events are sorted by date and then recording
 * sequence, and each rule whose trigger and payload conditions fit an event yields one deadline
 * for it. Its period end is computed from the event, lengthened by suspension spans from events on
 * or after the source, checked for a cancelling event, and then pushed past rest days by the
 * holiday calendar. Output follows event order, then rule order.
 */
#include "procedure/derive.hpp"

#include <algorithm>
#include <optional>

namespace tavio::procedure {

using nlohmann::json;

namespace {
bool listed(const std::vector<std::string>& codes, const std::string& code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Every `when` entry must hold. A null expected value demands the field be absent or null; any
// other value must equal the payload's, except that an expected false is also met by an absent or
// null field. Example: when {"appealed": false} matches {} and {"appealed": false} but not
// {"appealed": true}.
bool matches(const DeadlineRule& rule, const json& payload) {
    for (const auto& [field, expected] : rule.when) {
        json value = payload.contains(field) ? payload[field] : json();
        if (expected.is_null() ? !value.is_null() : !(value == expected || (expected == false && value.is_null()))) {
            return false;
        }
    }
    return true;
}

json eventRef(const RecordedEvent& event) {
    return {{"eventId", event.id}, {"eventCode", event.type}, {"occurredAt", dates::dateText(event.occurredAt)}};
}

// Yields only non-negative integers; a missing field, a string such as "15", a fraction or a
// negative count all give none, so the caller skips the shift or the whole rule.
std::optional<long> dayCount(const json& payload, const std::string& field) {
    if (!payload.contains(field) || !payload[field].is_number_integer()) return std::nullopt;
    long days = payload[field].get<long>();
    return days >= 0 ? std::optional<long>(days) : std::nullopt;
}

// The date where the period ends before suspensions and deferral, with the trace's `due`.
std::optional<std::pair<dates::Date, json>> periodEndOf(const DeadlineRule& rule, const RecordedEvent& event,
                                                       const dates::Date& start) {
    // Years go through addMonths with count × 12, so 29 February 2024 plus one year clamps to 28
    // February 2025. A payload date ignores `start` and is read from its first ten characters, so
    // "2025-03-01T09:00" still parses.
    switch (rule.due.kind) {
        case DueSpec::Kind::DaysAfterEvent:
            return std::pair{dates::addDays(start, rule.due.count), json{{"kind", "daysAfterEvent"}, {"days", rule.due.count}}};
        case DueSpec::Kind::MonthsAfterEvent:
            return std::pair{dates::addMonths(start, rule.due.count), json{{"kind", "monthsAfterEvent"}, {"months", rule.due.count}}};
        case DueSpec::Kind::YearsAfterEvent:
            return std::pair{dates::addMonths(start, rule.due.count * 12), json{{"kind", "yearsAfterEvent"}, {"years", rule.due.count}}};
        case DueSpec::Kind::FromPayloadDate: {
            const auto& value = event.payload.contains(rule.due.field) ? event.payload[rule.due.field] : json();
            if (!value.is_string()) return std::nullopt;
            auto date = dates::parseDate(value.get_ref<const std::string&>().substr(0, 10));
            if (!date) return std::nullopt;
            return std::pair{*date, json{{"kind", "fromPayload"}, {"dateField", rule.due.field}}};
        }
        case DueSpec::Kind::FromPayloadDays: {
            auto days = dayCount(event.payload, rule.due.field);
            if (!days) return std::nullopt;
            return std::pair{dates::addDays(start, *days), json{{"kind", "fromPayload"}, {"daysField", rule.due.field}, {"days", *days}}};
        }
    }
    // Reached only for a kind not handled above; the rule then gives no deadline.
    return std::nullopt;
}

// Same-day events fall back to recording sequence.
bool before(const RecordedEvent& a, const RecordedEvent& b) {
    return a.occurredAt != b.occurredAt ? a.occurredAt < b.occurredAt : a.sequence < b.sequence;
}
}  // namespace

std::vector<DerivedDeadline> deriveDeadlines(const std::vector<DeadlineRule>& rules,
                                             const std::vector<RecordedEvent>& events,
                                             const HolidayCalendar& calendar) {
    std::vector<const RecordedEvent*> ordered;
    for (const auto& event : events) ordered.push_back(&event);
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return before(*a, *b); });

    std::vector<DerivedDeadline> derived;
    for (const auto* source : ordered) {
        for (const auto& rule : rules) {
            if (rule.trigger != source->type || !matches(rule, source->payload)) continue;
            dates::Date start = source->occurredAt;
            json trace = {{"sourceEvent", eventRef(*source)}, {"rule", {{"code", rule.code}, {"title", rule.title}}}};
            // When the start field is absent or not a valid count, the start stays the event date
            // and the trace gets no "start" entry.
            if (!rule.startDaysField.empty()) {
                if (auto days = dayCount(source->payload, rule.startDaysField)) {
                    start = dates::addDays(start, *days);
                    trace["start"] = {{"daysField", rule.startDaysField}, {"days", *days}, {"date", dates::dateText(start)}};
                }
            }
            auto end = periodEndOf(rule, *source, start);
            if (!end) continue;  // the event lacks the date or day count this rule reads
            trace["due"] = end->second;

            // Later events: the first cancelling one, and suspensions with their resumptions.
            DerivedDeadline deadline;
            json suspensions = json::array();
            long suspendedDays = 0;
            const RecordedEvent* open = nullptr;
            const RecordedEvent* cancelledBy = nullptr;
            for (const auto* later : ordered) {
                // Skips the source itself and events ordered before it; a same-day event with a
                // lower sequence counts as earlier.
                if (later == source || before(*later, *source)) continue;
                // Only the first cancelling event is kept, and cancellation does not stop
                // suspension tracking.
                if (!cancelledBy && listed(rule.cancelledBy, later->type)) cancelledBy = later;
                // One suspension is open at a time, and a new one opens only if it falls on or
                // before the end as already lengthened. Example: end 10 March, suspended 5 March,
                // resumed 12 March adds 7 days, so a second suspension on 15 March still counts
                // against 17 March.
                if (!open && listed(rule.suspendedBy, later->type) &&
                    later->occurredAt <= dates::addDays(end->first, suspendedDays)) {
                    open = later;
                } else if (open && listed(rule.resumedBy, later->type)) {
                    long days = dates::daysBetween(open->occurredAt, later->occurredAt);
                    suspensions.push_back({{"suspendedBy", eventRef(*open)}, {"resumedBy", eventRef(*later)}, {"days", days}});
                    suspendedDays += days;
                    open = nullptr;
                }
            }
            // An unresumed suspension is traced with 0 days, adds nothing to the date and marks
            // the deadline suspended.
            if (open) suspensions.push_back({{"suspendedBy", eventRef(*open)}, {"days", 0}});
            dates::Date lastDay = dates::addDays(end->first, suspendedDays);
            auto due = deferOverRestDays(lastDay, rule.restDays, calendar);

            // The trace's dueAt is the lengthened period end before deferral; the deferred date
            // goes into deadline.dueAt.
            trace["dueAt"] = dates::dateText(lastDay);
            if (!due.reason.empty()) {
                json runs = json::array();
                for (const auto& run : due.runs) {
                    runs.push_back({{"from", dates::dateText(run.from)}, {"to", dates::dateText(run.to)}, {"reason", run.reason}});
                }
                trace["deferral"] = {{"date", dates::dateText(due.due)}, {"fallback", due.fallback}, {"reason", due.reason}, {"restDays", runs}};
            }
            trace["suspensions"] = suspensions;
            if (cancelledBy) trace["cancellation"] = {{"cancelledBy", eventRef(*cancelledBy)}};
            trace["basis"] = basisJson(rule.basis);

            deadline.sourceEventId = source->id;
            deadline.ruleCode = rule.code;
            deadline.title = rule.title;
            deadline.kind = rule.kind;
            deadline.dueAt = due.due;
            deadline.suspended = open != nullptr;
            deadline.holidayFallback = due.fallback;
            deadline.cancelled = cancelledBy != nullptr;
            deadline.reminderOffsets = rule.reminderOffsets;
            deadline.trace = std::move(trace);
            derived.push_back(std::move(deadline));
        }
    }
    return derived;
}

}  // namespace tavio::procedure
