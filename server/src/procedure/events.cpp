/*
 * Records and revokes a matter's procedural events and keeps its rule-derived tasks in step with
 * them. Writes validate the body, take the store lock, check the matter and its track, then in one
 * transaction change matter_events, run reconcile, touch the matter and reread the event before
 * committing. reconcile reads the events in force, feeds them with the track's rules (parsed once
 * in the constructor) to deriveDeadlines, and diffs the result against stored rule tasks keyed by
 * source event and rule code. Several helpers lock again because their callers may already hold
 * the lock.
 */
#include <algorithm>

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "procedure/holiday_calendar.hpp"
#include "procedure/payload_check.hpp"
#include "procedure/service.hpp"
#include "resources/statutes.hpp"
#include "storage/clock.hpp"
#include "storage/paged_list.hpp"
#include "storage/ids.hpp"

namespace tavio::procedure {

using api::ApiError;
using nlohmann::json;

namespace {
// Column order is what eventJson reads by index; changing one needs the other.
constexpr const char* kEventColumns = "id, type, occurred_at, payload, revoked_at, recorded_at";

// A NULL payload column becomes JSON null here, unlike eventsInForce, which yields an empty
// object.
json eventJson(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"type", q.text(1)},
            {"occurredAt", q.text(2)},
            {"payload", q.isNull(3) ? json(nullptr) : json::parse(q.text(3))},
            {"revokedAt", q.isNull(4) ? json(nullptr) : json(q.text(4))},
            {"recordedAt", q.text(5)}};
}

// Linear search of the track's event types by code; at() throws when the track has no "events"
// member or a type has no "code".
const json* eventType(const json& track, const std::string& code) {
    for (const auto& event : track.at("events")) {
        if (event.at("code") == code) return &event;
    }
    return nullptr;
}
}  // namespace

CaseProcedure::CaseProcedure(storage::Database& db, matters::MatterDirectory& directory,
                             const reference::TrackCatalogue& tracks)
    : db_(db), directory_(directory), containers_(directory), tracks_(tracks) {
    // Every rule's basis is quoted now, so a track whose basis the corpus lacks stops the start.
    const auto& corpus = resources::StatuteCorpus::shipped();
    // Rules are keyed by case type and role, the same pair rulesFor and eventName look up.
    for (const auto& entry : tracks.list()) {
        auto caseType = entry.at("caseType").get<std::string>(), role = entry.at("role").get<std::string>();
        rules_[{caseType, role}] = readRules(*tracks.find(caseType, role), corpus);
    }
}

const std::vector<DeadlineRule>& CaseProcedure::rulesFor(const matters::MatterFacts& matter) const {
    // A static empty list lets an unmodelled track still return a reference; it derives no
    // deadlines.
    static const std::vector<DeadlineRule> kNone;
    auto found = rules_.find({matter.caseType, matter.role});
    return found == rules_.end() ? kNone : found->second;
}

std::string CaseProcedure::eventName(const matters::MatterFacts& matter, const std::string& code) const {
    if (auto track = tracks_.find(matter.caseType, matter.role)) {
        if (const auto* type = eventType(*track, code)) return type->at("name").get<std::string>();
    }
    // Falls back to the raw code when the track or type is unknown, so explanations still read.
    return code;
}

json CaseProcedure::eventRecord(const std::string& eventId) {
    auto db = db_.lock();  // the caller may hold it already
    // Looks up by id only; the callers here pass an id they just inserted or already found under
    // the tenant and matter.
    auto q = db.query(std::string("SELECT ") + kEventColumns + " FROM matter_events WHERE id = ?");
    q.with(eventId);
    if (!q.next()) throw ApiError::notFound("事件不存在");
    return eventJson(q);
}

json CaseProcedure::listEvents(const std::string& tenantId, const std::string& matterId, const api::Page& page) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    const std::string rows = std::string("SELECT ") + kEventColumns +
                             " FROM matter_events WHERE tenant_id = ? AND matter_id = ? ORDER BY occurred_at DESC, seq DESC";
    return storage::pagedList(db, page,
                              {.count = "SELECT COUNT(*) FROM matter_events WHERE tenant_id = ? AND matter_id = ?", .rows = rows},
                              eventJson, tenantId, matterId);
}

std::vector<RecordedEvent> CaseProcedure::eventsInForce(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();  // the caller may hold it already
    auto q = db.query(
        "SELECT id, type, occurred_at, payload, seq FROM matter_events"
        " WHERE tenant_id = ? AND matter_id = ? AND revoked_at IS NULL ORDER BY occurred_at, seq");
    q.with(tenantId, matterId);
    std::vector<RecordedEvent> events;
    while (q.next()) {
        auto date = dates::parseDate(q.text(2));
        // A row whose date does not parse is left out of derivation rather than failing it.
        if (!date) continue;
        events.push_back({q.text(0), q.text(1), *date, q.isNull(3) ? json::object() : json::parse(q.text(3)), q.integer(4)});
    }
    return events;
}

json CaseProcedure::recordEvent(const std::string& tenantId, const std::string& matterId, const std::string& userId,
                                const json& body) {
    api::BodyReader reader(body);
    auto type = reader.text({"type", "事件类型"}, {.minLength = 1, .maxLength = 100});
    auto occurredAt = reader.text({"occurredAt", "发生日期"}, {.minLength = 1, .maxLength = 10});
    // The date check runs only when the text passed its own check, so one field gets one problem.
    if (occurredAt && !dates::parseDate(*occurredAt)) {
        reader.problem("occurredAt", "「发生日期」须为 1900—2100 年间的有效日期，如 2025-03-01");
    }
    reader.optionalText({"requestId", "请求编号"}, {.maxLength = 100});
    // A missing or null payload becomes an empty object; any other non-object is reported and kept
    // out of the schema check.
    json payload = body.contains("payload") && !body["payload"].is_null() ? body["payload"] : json::object();
    if (!payload.is_object()) reader.problem("payload", api::says::notObject("事件内容"));

    // Body-only checks above run before the lock; track and schema checks need the matter, so they
    // follow it.
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    auto track = tracks_.find(matter.caseType, matter.role);
    const json* schema = nullptr;
    if (type) {
        const json* event = track ? eventType(*track, *type) : nullptr;
        if (!track) {
            reader.problem("type", "这类案件的程序线尚未建模，暂不能记录「事件类型」");
        } else if (!event) {
            reader.problem("type", "「事件类型」不在本案的程序线中：" + *type);
        } else {
            schema = &event->at("payloadSchema");
        }
    }
    if (schema && payload.is_object()) {
        for (auto& problem : checkPayload(*schema, payload)) reader.problem(problem.field, problem.message);
    }
    // The code below dereferences type and occurredAt, so it relies on finish() not returning
    // after any reported problem.
    reader.finish();
    // Members left empty are not kept.
    for (auto it = payload.begin(); it != payload.end();) {
        // Example: {"court": "", "note": null, "days": 15} keeps only days; an all-empty payload
        // is stored as NULL.
        it = it->is_null() || *it == "" ? payload.erase(it) : std::next(it);
    }
    std::optional<std::string> payloadText = payload.empty() ? std::nullopt : std::optional(payload.dump());

    // The same event in force already: answer it, derive nothing twice.
    {
        // coalesce makes NULL match NULL, and nlohmann::json dumps object keys in sorted order, so
        // equal payloads compare as equal text. A repeat returns the existing event with no
        // entries and duplicate true, inserting nothing.
        auto q = db.query(std::string("SELECT ") + kEventColumns +
                           " FROM matter_events WHERE tenant_id = ? AND matter_id = ? AND type = ? AND occurred_at = ?"
                           " AND revoked_at IS NULL AND coalesce(payload, '') = coalesce(?, '')");
        q.with(tenantId, matterId, *type, *occurredAt, payloadText);
        if (q.next()) return {{"event", eventJson(q)}, {"outcome", {{"summary", {{"entries", json::array()}}}}}, {"duplicate", true}};
    }

    // Insert, reconcile, touch and reread share one transaction, so the event and the tasks it
    // derives are committed together.
    auto tx = db.transaction();
    std::string id = storage::newId();
    db.query(
           "INSERT INTO matter_events (id, tenant_id, matter_id, type, occurred_at, payload, recorded_by, recorded_at)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .with(id, tenantId, matterId, *type, *occurredAt, payloadText, userId, storage::isoNow())
        .run();
    auto entries = reconcile(matter);
    directory_.touch(matterId);
    // Reread after reconcile so the answer carries the stored columns, including recordedAt.
    auto event = eventRecord(id);
    tx.commit();
    return {{"event", event}, {"outcome", {{"summary", {{"entries", entries}}}}}};
}

json CaseProcedure::revokeEvent(const std::string& tenantId, const std::string& matterId, const std::string& eventId) {
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    {
        auto q = db.query("SELECT revoked_at FROM matter_events WHERE id = ? AND tenant_id = ? AND matter_id = ?");
        q.with(eventId, tenantId, matterId);
        if (!q.next()) throw ApiError::notFound("事件不存在");
        // Revoking twice is answered with the current record and no entries; the second call
        // changes nothing.
        if (!q.isNull(0)) return {{"event", eventRecord(eventId)}, {"summary", {{"entries", json::array()}}}};
    }
    auto tx = db.transaction();
    db.query("UPDATE matter_events SET revoked_at = ? WHERE id = ?").with(storage::isoNow(), eventId).run();
    auto entries = reconcile(matter);
    directory_.touch(matterId);
    auto event = eventRecord(eventId);
    tx.commit();
    // Unlike recordEvent, the summary sits at the top level, not under outcome.
    return {{"event", event}, {"summary", {{"entries", entries}}}};
}

// Brings the matter's rule tasks in line with what its events in force derive: new ones are
// created, changed ones updated, those whose source event was revoked or that a later event
// cancels are cancelled, and one whose cancelling event was revoked is pending again. The
// status a lawyer set (done, dismissed) is kept. The caller holds the lock and a transaction.
json CaseProcedure::reconcile(const matters::MatterFacts& matter) {
    auto db = db_.lock();  // the caller may hold it already
    // Derivation runs from scratch on every call; the diff below decides what actually changes.
    auto derived = deriveDeadlines(rulesFor(matter), eventsInForce(matter.tenantId, matter.id), HolidayCalendar::shipped());
    struct Stored {
        std::string id, status, dueAt, trace;
        bool suspended;
    };
    // Keyed by source event and rule code, the same pair each derived deadline carries; a second
    // row with the same pair replaces the first.
    std::map<std::pair<std::string, std::string>, Stored> stored;
    {
        auto q = db.query(
            "SELECT id, source_event_id, rule_code, status, coalesce(due_at, ''), coalesce(trace, ''), suspended FROM tasks"
            " WHERE tenant_id = ? AND container_kind = 'matter' AND container_id = ? AND origin = 'rule'");
        q.with(matter.tenantId, matter.id);
        while (q.next()) stored[{q.text(1), q.text(2)}] = {q.text(0), q.text(3), q.text(4), q.text(5), q.integer(6) != 0};
    }
    json entries = json::array();
    auto entry = [&](const char* action, const std::string& taskId, const std::string& title, const std::string& dueAt) {
        entries.push_back({{"action", action}, {"taskId", taskId}, {"title", title}, {"dueAt", dueAt}});
    };
    std::string now = storage::isoNow();
    for (const auto& deadline : derived) {
        std::string dueAt = dates::dateText(deadline.dueAt), trace = deadline.trace.dump();
        json offsets = deadline.reminderOffsets;
        auto found = stored.find({deadline.sourceEventId, deadline.ruleCode});
        // A new pair is inserted as cancelled when a later event already cancels it, and such a
        // task gets no entry.
        if (found == stored.end()) {
            std::string id = storage::newId();
            db.query(
                   "INSERT INTO tasks (id, tenant_id, container_kind, container_id, title, kind, status, origin, due_at,"
                   " reminder_offsets, suspended, holiday_fallback, trace, source_event_id, rule_code, created_at, updated_at)"
                   " VALUES (?, ?, 'matter', ?, ?, ?, ?, 'rule', ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .with(id, matter.tenantId, matter.id, deadline.title, deadline.kind, deadline.cancelled ? "cancelled" : "pending",
                      dueAt, offsets.dump(), deadline.suspended, deadline.holidayFallback, trace, deadline.sourceEventId,
                      deadline.ruleCode, now, now)
                .run();
            syncReminders(matter.tenantId, id);
            if (!deadline.cancelled) entry("create", id, deadline.title, dueAt);
            continue;
        }
        auto& task = found->second;
        std::string status = task.status;
        const char* action = nullptr;
        // Only cancellation changes status: done or dismissed stay as set unless the deadline is
        // cancelled, and restore returns a cancelled task to pending. Example: a stored done task
        // whose due date moves gets action update and stays done.
        if (deadline.cancelled && status != "cancelled") {
            status = "cancelled", action = "cancel";
        } else if (!deadline.cancelled && status == "cancelled") {
            status = "pending", action = "restore";
        } else if (task.dueAt != dueAt || task.trace != trace || task.suspended != deadline.suspended) {
            action = "update";
        }
        if (action) {
            db.query(
                   "UPDATE tasks SET status = ?, due_at = ?, suspended = ?, holiday_fallback = ?, trace = ?,"
                   " version = version + 1, updated_at = ? WHERE id = ?")
                .with(status, dueAt, deadline.suspended, deadline.holidayFallback, trace, now, task.id)
                .run();
            syncReminders(matter.tenantId, task.id);
            entry(action, task.id, deadline.title, dueAt);
        }
        // Erasing matched pairs leaves only tasks no current deadline derives.
        stored.erase(found);
    }
    // What remains was derived from an event no longer in force.
    for (const auto& [key, task] : stored) {
        // Any other status, done and dismissed included, becomes cancelled here; the title is read
        // back because Stored does not hold it.
        if (task.status == "cancelled") continue;
        db.query("UPDATE tasks SET status = 'cancelled', version = version + 1, updated_at = ? WHERE id = ?")
            .with(now, task.id)
            .run();
        syncReminders(matter.tenantId, task.id);
        auto title = taskRecord(matter.tenantId, task.id).at("title").get<std::string>();
        entry("cancel", task.id, title, task.dueAt);
    }
    return entries;
}

}  // namespace tavio::procedure
