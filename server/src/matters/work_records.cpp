/*
 * Stores a container's work logs, fees and expenses, keeping amounts as integer fen and answering
 * them in yuan. Each method locks the database and checks the container before touching its rows.
 * create and update validate the body through readRecord and then checkShape, write inside a
 * transaction, report the change to the containers, and read the record back before committing.
 * update fills members missing from the body with the stored values and accepts the write only
 * while the stored version is unchanged. summary totals minutes, billable minutes, fees and
 * expenses.
 */
#include "matters/work_records.hpp"

#include <regex>

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "calculators/money.hpp"
#include "dates/calendar.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::matters {

using api::ApiError;
using nlohmann::json;

namespace {
// recordJson reads these columns by position, so their order must match its indexes.
constexpr const char* kColumns =
    "id, kind, occurred_at, minutes, amount_fen, description, billable, version, created_at, updated_at";
constexpr std::int64_t kMaxMinutes = 100'000;

// Null minutes or amount answer null; billable answers as a boolean.
json recordJson(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"kind", q.text(1)},
            {"occurredAt", q.text(2)},
            {"minutes", q.isNull(3) ? json(nullptr) : json(q.integer(3))},
            {"amount", q.isNull(4) ? json(nullptr) : calculators::yuanJson(q.integer(4))},
            {"description", q.text(5)},
            {"billable", q.integer(6) != 0},
            {"version", q.integer(7)},
            {"createdAt", q.text(8)},
            {"updatedAt", q.text(9)}};
}

struct RecordInput {
    std::optional<std::string> kind, occurredAt, description;
    std::optional<std::int64_t> minutes, amountFen, version;
    std::optional<bool> billable;
};

constexpr api::Field kMinutes{"minutes", "时长（分钟）"};
constexpr api::Field kAmount{"amount", "金额"};

// When creating is true, kind, occurredAt and description are required; billable, version, minutes
// and amount never are.
RecordInput readRecord(const json& body, bool creating) {
    api::BodyReader reader(body);
    RecordInput in;
    in.kind = reader.choice({"kind", "记录类型"}, {"work_log", "fee", "expense"}, creating);
    constexpr api::Field kOccurredAt{"occurredAt", "发生时间"};
    if (auto text = reader.text(kOccurredAt, {.minLength = 1, .maxLength = 40}, creating)) {
        // A date-time that fails isoDateTime is recorded as a problem for that member.
        in.occurredAt = isoDateTime(*text);
        if (!in.occurredAt) reader.problem(kOccurredAt.name, api::says::notDateTime(kOccurredAt.label));
    }
    in.description = reader.text({"description", "说明"}, {.minLength = 1, .maxLength = 1000, .multiline = true}, creating);
    in.billable = reader.boolean({"billable", "计费"}, false);
    in.version = reader.integer(api::kVersionField, 1, INT64_MAX, false);
    in.minutes = reader.integer(kMinutes, 1, kMaxMinutes, false);
    if (reader.has(kAmount.name)) {
        // The amount is read as yuan and converted to fen; zero, a negative or an unreadable value
        // is recorded as a problem and left unset.
        in.amountFen = calculators::fenFromJson(body[kAmount.name]);
        if (!in.amountFen || *in.amountFen <= 0) {
            reader.problem(kAmount.name, "「金额」须为大于 0 的金额（元），最多两位小数");
            in.amountFen.reset();
        }
    }
    // finish() comes after every member has been read and checked.
    reader.finish();
    return in;
}

// A work log carries minutes, a fee or expense an amount; the other member is dropped.
void checkShape(const std::string& kind, std::optional<std::int64_t>& minutes, std::optional<std::int64_t>& amountFen) {
    // Example: a fee with minutes 30 and an amount keeps the amount and loses the minutes; a fee
    // with no amount fails as required.
    if (kind == "work_log") {
        if (!minutes) throw ApiError::validation({{std::string(kMinutes.name), api::says::required(kMinutes.label)}});
        amountFen.reset();
    } else {
        if (!amountFen) throw ApiError::validation({{std::string(kAmount.name), api::says::required(kAmount.label)}});
        minutes.reset();
    }
}
}  // namespace

std::optional<std::string> isoDateTime(const std::string& text) {
    // Accepts a date alone, or a date with hours, minutes, optional seconds and fraction, and a
    // required Z or offset.
    static const std::regex shape(R"((\d{4}-\d{2}-\d{2})(?:T([01]\d|2[0-3]):([0-5]\d)(?::([0-5]\d)(?:\.\d{1,9})?)?(Z|[+-](?:[01]\d|2[0-3]):?[0-5]\d))?)");
    std::smatch m;
    // The date part must also pass dates::parseDate, besides matching the pattern.
    if (!std::regex_match(text, m, shape) || !dates::parseDate(m[1].str(), dates::kSince1900)) return std::nullopt;
    // A date alone is answered as midnight UTC with milliseconds; a full date-time is returned as
    // given.
    if (!m[2].matched) return m[1].str() + "T00:00:00.000Z";
    return text;
}

json WorkRecords::record(const ContainerRef& c, const std::string& recordId) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kColumns +
                       " FROM work_records WHERE id = ? AND tenant_id = ? AND container_kind = ? AND container_id = ?");
    q.with(recordId, c.tenantId, c.kind, c.id);
    // The id must belong to this tenant and container, so another container's record answers 404.
    if (!q.next()) throw ApiError::notFound("工作记录不存在");
    return recordJson(q);
}

json WorkRecords::list(const ContainerRef& c, const api::Page& page) {
    auto db = db_.lock();
    containers_.require(c);
    std::int64_t total = 0;
    {
        auto q = db.query("SELECT COUNT(*) FROM work_records WHERE tenant_id = ? AND container_kind = ? AND container_id = ?");
        q.with(c.tenantId, c.kind, c.id);
        // The total counts every record of the container for the page body.
        if (q.next()) total = q.integer(0);
    }
    auto q = db.query(std::string("SELECT ") + kColumns +
                       " FROM work_records WHERE tenant_id = ? AND container_kind = ? AND container_id = ?"
                       " ORDER BY occurred_at DESC, seq DESC LIMIT ? OFFSET ?");
    q.with(c.tenantId, c.kind, c.id, page.pageSize, page.offset());
    json records = json::array();
    while (q.next()) records.push_back(recordJson(q));
    return storage::pageBody(page, std::move(records), total);
}

json WorkRecords::summary(const ContainerRef& c) {
    auto db = db_.lock();
    containers_.require(c);
    // COALESCE turns the sums over an empty container into 0.
    auto q = db.query(
        "SELECT COALESCE(SUM(CASE WHEN kind = 'work_log' THEN minutes END), 0),"
        " COALESCE(SUM(CASE WHEN kind = 'work_log' AND billable THEN minutes END), 0),"
        " COALESCE(SUM(CASE WHEN kind = 'fee' THEN amount_fen END), 0),"
        " COALESCE(SUM(CASE WHEN kind = 'expense' THEN amount_fen END), 0)"
        " FROM work_records WHERE tenant_id = ? AND container_kind = ? AND container_id = ?");
    q.with(c.tenantId, c.kind, c.id);
    // An aggregate without GROUP BY always yields one row, so next() is not checked.
    q.next();
    return {{"minutes", q.integer(0)},
            {"billableMinutes", q.integer(1)},
            {"fees", calculators::yuanJson(q.integer(2))},
            {"expenses", calculators::yuanJson(q.integer(3))}};
}

json WorkRecords::create(const ContainerRef& c, const api::Principal& user, const json& body) {
    auto in = readRecord(body, true);
    // The shape is checked before the lock and transaction, so a bad body fails without touching
    // the database.
    checkShape(*in.kind, in.minutes, in.amountFen);
    auto db = db_.lock();
    containers_.require(c);
    auto tx = db.transaction();
    std::string id = storage::newId(), now = storage::isoNow();
    auto q = db.query(
        "INSERT INTO work_records (id, tenant_id, container_kind, container_id, kind, occurred_at, minutes, amount_fen,"
        " description, billable, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.with(id, c.tenantId, c.kind, c.id, *in.kind, *in.occurredAt);
    // Placeholders 1 to 6 are bound by with(), the rest by position.
    if (in.minutes) q.bind(7, *in.minutes); else q.bind(7, storage::Null{});
    if (in.amountFen) q.bind(8, *in.amountFen); else q.bind(8, storage::Null{});
    // billable defaults to true when absent.
    q.bind(9, *in.description).bind(10, in.billable.value_or(true)).bind(11, user.userId).bind(12, now).bind(13, now);
    q.run();
    containers_.changed(db, c);
    // Read back inside the transaction so the answer is the committed row.
    auto record = this->record(c, id);
    tx.commit();
    return record;
}

json WorkRecords::update(const ContainerRef& c, const std::string& recordId, const json& body) {
    auto in = readRecord(body, false);
    auto db = db_.lock();
    containers_.require(c);
    // Answers 404 through record() when the id is not in this container.
    json current = record(c, recordId);
    auto stored = current["version"].get<std::int64_t>();
    // version is optional; when sent it must equal the stored one.
    if (in.version && *in.version != stored) throw ApiError::staleVersion();

    std::string kind = in.kind.value_or(current["kind"].get<std::string>());
    std::optional<std::int64_t> minutes = in.minutes, amountFen = in.amountFen;
    // Missing members fall back to the stored values. Example: turning a work log into a fee with
    // no amount in the body fails, since the stored amount is null.
    if (!minutes && current["minutes"].is_number()) minutes = current["minutes"].get<std::int64_t>();
    if (!amountFen && !current["amount"].is_null()) {
        // The stored amount is answered in yuan, so it is converted back to fen.
        auto fen = calculators::fenFromJson(current["amount"]);
        amountFen = fen;
    }
    checkShape(kind, minutes, amountFen);

    auto tx = db.transaction();
    auto q = db.query(
        "UPDATE work_records SET kind = ?, occurred_at = ?, minutes = ?, amount_fen = ?, description = ?, billable = ?,"
        " version = version + 1, updated_at = ? WHERE id = ? AND version = ?");
    q.bind(1, kind).bind(2, in.occurredAt.value_or(current["occurredAt"].get<std::string>()));
    if (minutes) q.bind(3, *minutes); else q.bind(3, storage::Null{});
    if (amountFen) q.bind(4, *amountFen); else q.bind(4, storage::Null{});
    q.bind(5, in.description.value_or(current["description"].get<std::string>()))
        .bind(6, in.billable.value_or(current["billable"].get<bool>()))
        .bind(7, storage::isoNow())
        .bind(8, recordId)
        .bind(9, stored);
    q.run();
    // No row changed means the version moved on: answered as stale.
    if (db.changes() == 0) throw ApiError::staleVersion();
    containers_.changed(db, c);
    auto record = this->record(c, recordId);
    tx.commit();
    return record;
}

void WorkRecords::remove(const ContainerRef& c, const std::string& recordId) {
    auto db = db_.lock();
    containers_.require(c);
    // record() throws 404 before anything is deleted.
    record(c, recordId);
    // The row is deleted outright; work records have no deleted_at.
    db.query("DELETE FROM work_records WHERE id = ?").with(recordId).run();
}

}  // namespace tavio::matters
