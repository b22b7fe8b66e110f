#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "procedure/service.hpp"
#include "storage/clock.hpp"
#include "storage/paged_list.hpp"
#include "storage/ids.hpp"

namespace tavio::procedure {

using api::ApiError;
using nlohmann::json;

namespace {
constexpr const char* kTaskColumnNames[] = {
    "id",       "container_kind", "container_id", "title",            "kind",  "status",  "origin",     "due_at",
    "note",     "reminder_offsets", "suspended",  "holiday_fallback", "trace", "version", "created_at", "updated_at"};

// The columns taskJson reads, in its order, each after `prefix` ("t.").
std::string taskColumns(const std::string& prefix = "") {
    std::string list;
    for (const char* name : kTaskColumnNames) list += (list.empty() ? "" : ", ") + prefix + name;
    return list;
}

json taskJson(const storage::Query& q) {
    json task = {{"id", q.text(0)}};
    task[q.text(1) == "matter" ? "matterId" : "workspaceId"] = q.text(2);
    task.update({{"title", q.text(3)},
                 {"kind", q.text(4)},
                 {"status", q.text(5)},
                 {"origin", q.text(6)},
                 {"dueAt", q.isNull(7) ? json(nullptr) : json(q.text(7))},
                 {"note", q.text(8)},
                 {"reminderOffsets", json::parse(q.text(9))},
                 {"suspended", q.integer(10) != 0},
                 {"holidayFallback", q.integer(11) != 0},
                 {"trace", q.isNull(12) ? json(nullptr) : json::parse(q.text(12))},
                 {"version", q.integer(13)},
                 {"createdAt", q.text(14)},
                 {"updatedAt", q.text(15)}});
    return task;
}

constexpr api::Field kDueAt{"dueAt", "截止日"};
constexpr api::Field kKind{"kind", "任务类型"};
constexpr api::Field kTitle{"title", "任务名称"};
constexpr api::Field kNote{"note", "备注"};
constexpr api::TextRule kNoteRule{.maxLength = 4000, .multiline = true};

std::optional<std::string> readDate(api::BodyReader& reader, api::Field field, bool required) {
    auto text = reader.text(field, {.minLength = 1, .maxLength = 10}, required);
    if (text && !dates::parseDate(*text)) {
        reader.problem(field.name, "「" + std::string(field.label) + "」须为 1900—2100 年间的有效日期，如 2025-03-01");
        return std::nullopt;
    }
    return text;
}

std::optional<json> readOffsets(api::BodyReader& reader, const json& body) {
    if (!body.contains("remindDaysBefore") || body["remindDaysBefore"].is_null()) return std::nullopt;
    const auto& list = body["remindDaysBefore"];
    json offsets = json::array();
    if (!list.is_array() || list.size() > 10) {
        reader.problem("remindDaysBefore", "「提前提醒天数」至多 10 项，每项为整数");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_number_integer() || list[i].get<long>() < 0 || list[i].get<long>() > 3650) {
            reader.problem("remindDaysBefore." + std::to_string(i), "「提前提醒天数」须为 0 到 3650 之间的整数");
        } else {
            offsets.push_back(list[i]);
        }
    }
    return offsets;
}
}  // namespace

json CaseProcedure::taskRecord(const std::string& tenantId, const std::string& taskId) {
    auto db = db_.lock();  // the caller may hold it already
    auto q = db.query("SELECT " + taskColumns() + " FROM tasks WHERE id = ? AND tenant_id = ?");
    q.with(taskId, tenantId);
    if (!q.next()) throw ApiError::notFound("任务不存在");
    return taskJson(q);
}

json CaseProcedure::matterTask(const matters::ContainerRef& c, const std::string& taskId) {
    auto db = db_.lock();  // the caller may hold it already
    auto q = db.query("SELECT " + taskColumns() +
                       " FROM tasks WHERE id = ? AND tenant_id = ? AND container_kind = ? AND container_id = ?");
    q.with(taskId, c.tenantId, c.kind, c.id);
    if (!q.next()) throw ApiError::notFound("任务不存在");
    return taskJson(q);
}

// A pending task with a due date gets one pending reminder per offset still ahead, at
// 09:00 China time; any other task has none pending. Reminders already sent stay.
void CaseProcedure::syncReminders(const std::string& tenantId, const std::string& taskId) {
    auto db = db_.lock();  // the caller may hold it already
    db.query("DELETE FROM reminders WHERE task_id = ? AND status IN ('pending', 'cancelled')").with(taskId).run();
    auto task = taskRecord(tenantId, taskId);
    if (task["status"] != "pending" || task["dueAt"].is_null()) return;
    auto due = dates::parseDate(task["dueAt"].get<std::string>());
    if (!due) return;
    dates::Date today = dates::todayInChina();
    std::string now = storage::isoNow();
    for (const auto& offset : task["reminderOffsets"]) {
        dates::Date day = dates::addDays(*due, -offset.get<long>());
        if (day < today) continue;
        db.query("INSERT INTO reminders (id, tenant_id, task_id, fire_at, status, created_at) VALUES (?, ?, ?, ?, 'pending', ?)")
            .with(storage::newId(), tenantId, taskId, dates::dateText(day) + "T09:00:00+08:00", now)
            .run();
    }
}

json CaseProcedure::listMatterTasks(const std::string& tenantId, const std::string& matterId, const api::Page& page) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    const std::string where = " FROM tasks WHERE tenant_id = ? AND container_kind = 'matter' AND container_id = ?";
    const std::string rows = "SELECT " + taskColumns() + where + " ORDER BY due_at IS NULL, due_at, seq";
    return storage::pagedList(db, page, {.count = "SELECT COUNT(*)" + where, .rows = rows}, taskJson, tenantId, matterId);
}

json CaseProcedure::listTasks(const std::string& tenantId, const TaskQuery& query, const api::Page& page) {
    // Tasks of matters in the recycle bin are left out.
    std::string where =
        " FROM tasks t LEFT JOIN matters m ON t.container_kind = 'matter' AND m.id = t.container_id"
        " WHERE t.tenant_id = ? AND (t.container_kind <> 'matter' OR (m.id IS NOT NULL AND m.deleted_at IS NULL))"
        " AND (? IS NULL OR t.due_at >= ?) AND (? IS NULL OR t.due_at <= ?) AND (? IS NULL OR t.status = ?)";
    const std::string count = "SELECT COUNT(*)" + where;
    const std::string rows = "SELECT " + taskColumns("t.") + ", m.title" + where + " ORDER BY t.due_at IS NULL, t.due_at, t.seq";
    auto db = db_.lock();
    return storage::pagedList(
        db, page, {.count = count, .rows = rows},
        [](const storage::Query& q) {
            auto task = taskJson(q);
            if (!q.isNull(16)) task["matterTitle"] = q.text(16);
            return task;
        },
        tenantId, query.from, query.from, query.to, query.to, query.status, query.status);
}

json CaseProcedure::patchTask(const std::string& tenantId, const std::string& matterId, const std::string& taskId,
                              const json& body) {
    api::BodyReader reader(body);
    auto status = reader.choice({"status", "任务状态"}, {"pending", "done", "dismissed"});
    auto version = reader.integer(api::kVersionField, 1, INT64_MAX, false);
    reader.finish();
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    auto task = matterTask({tenantId, "matter", matterId}, taskId);
    if (version && *version != task["version"].get<std::int64_t>()) throw ApiError::staleVersion();
    if (task["status"] == "cancelled") throw ApiError::conflict("TASK_CANCELLED", "这条期限已取消，不能再更改状态");
    auto tx = db.transaction();
    db.query("UPDATE tasks SET status = ?, version = version + 1, updated_at = ? WHERE id = ?")
        .with(*status, storage::isoNow(), taskId)
        .run();
    syncReminders(tenantId, taskId);
    auto updated = taskRecord(tenantId, taskId);
    tx.commit();
    return updated;
}

json CaseProcedure::listReminders(const std::string& tenantId, const std::string& matterId, const api::Page& page) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    const std::string where =
        " FROM reminders r JOIN tasks t ON t.id = r.task_id"
        " WHERE t.tenant_id = ? AND t.container_kind = 'matter' AND t.container_id = ?";
    const std::string rows = "SELECT r.id, r.task_id, r.status, r.fire_at" + where + " ORDER BY r.fire_at, r.seq";
    return storage::pagedList(
        db, page, {.count = "SELECT COUNT(*)" + where, .rows = rows},
        [](const storage::Query& q) {
            return json{{"id", q.text(0)}, {"taskId", q.text(1)}, {"status", q.text(2)}, {"fireAt", q.text(3)}};
        },
        tenantId, matterId);
}

json CaseProcedure::createTask(const matters::ContainerRef& c, const json& body) {
    api::BodyReader reader(body);
    auto kind = reader.choice(kKind, {"checklist", "deadline"}, false).value_or("checklist");
    auto title = reader.text(kTitle, {.minLength = 1, .maxLength = 200});
    auto dueAt = readDate(reader, kDueAt, kind == "deadline");
    auto note = reader.optionalText(kNote, kNoteRule);
    auto offsets = readOffsets(reader, body);
    reader.optionalText({"idempotencyKey", "请求编号"}, {.maxLength = 100});
    reader.finish();
    auto db = db_.lock();
    containers_.require(c);
    auto tx = db.transaction();
    std::string id = storage::newId(), now = storage::isoNow();
    db.query(
           "INSERT INTO tasks (id, tenant_id, container_kind, container_id, title, kind, status, origin, due_at, note,"
           " reminder_offsets, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'pending', 'manual', ?, ?, ?, ?, ?)")
        .with(id, c.tenantId, c.kind, c.id, *title, kind, dueAt, note.value_or(""), offsets.value_or(json::array()).dump(), now, now)
        .run();
    syncReminders(c.tenantId, id);
    containers_.changed(db, c);
    auto task = taskRecord(c.tenantId, id);
    tx.commit();
    return task;
}

json CaseProcedure::updateTask(const matters::ContainerRef& c, const std::string& taskId, const json& body) {
    api::BodyReader reader(body);
    auto kind = reader.choice(kKind, {"checklist", "deadline"}, false);
    auto title = reader.text(kTitle, {.minLength = 1, .maxLength = 200}, false);
    auto dueAt = readDate(reader, kDueAt, false);
    auto note = reader.optionalText(kNote, kNoteRule);
    auto offsets = readOffsets(reader, body);
    auto status = reader.choice({"status", "任务状态"}, {"pending", "done", "dismissed"}, false);
    auto version = reader.integer(api::kVersionField, 1, INT64_MAX, false);
    reader.finish();
    auto db = db_.lock();
    containers_.require(c);
    auto task = matterTask(c, taskId);
    if (version && *version != task["version"].get<std::int64_t>()) throw ApiError::staleVersion();
    if (task["origin"] != "manual") throw ApiError::conflict("RULE_TASK", "由事件推导的期限不能手工修改，请撤销或补记事件");
    bool clearsDue = body.contains("dueAt") && body["dueAt"].is_null();
    auto newKind = kind.value_or(task["kind"].get<std::string>());
    std::optional<std::string> newDue = dueAt ? dueAt : clearsDue || task["dueAt"].is_null() ? std::nullopt
                                                                                              : std::optional(task["dueAt"].get<std::string>());
    if (newKind == "deadline" && !newDue) throw ApiError::validation({{"dueAt", "期限类任务须填写「截止日」"}});
    auto tx = db.transaction();
    db.query(
           "UPDATE tasks SET kind = ?, title = ?, due_at = ?, note = ?, reminder_offsets = ?, status = ?,"
           " version = version + 1, updated_at = ? WHERE id = ?")
        .with(newKind, title.value_or(task["title"].get<std::string>()), newDue, note.value_or(task["note"].get<std::string>()),
              offsets.value_or(task["reminderOffsets"]).dump(), status.value_or(task["status"].get<std::string>()),
              storage::isoNow(), taskId)
        .run();
    syncReminders(c.tenantId, taskId);
    containers_.changed(db, c);
    auto updated = taskRecord(c.tenantId, taskId);
    tx.commit();
    return updated;
}

void CaseProcedure::removeTask(const matters::ContainerRef& c, const std::string& taskId) {
    auto db = db_.lock();
    containers_.require(c);
    auto task = matterTask(c, taskId);
    if (task["origin"] != "manual") throw ApiError::conflict("RULE_TASK", "由事件推导的期限不能删除，请撤销产生它的事件");
    auto tx = db.transaction();
    db.query("DELETE FROM reminders WHERE task_id = ?").with(taskId).run();
    db.query("DELETE FROM tasks WHERE id = ?").with(taskId).run();
    containers_.changed(db, c);
    tx.commit();
}

}  // namespace tavio::procedure
