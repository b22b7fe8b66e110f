/*
 * Stores and reads assistant conversations and their messages, each scoped to an owner (tenant and
 * user). Each method that takes a conversation id starts with requireOwned, so a conversation of
 * another user is answered with the same 404 as one that does not exist; list filters by owner in
 * its own SQL instead. conversationRecord and messageRecord turn rows into JSON by column
 * position, so they depend on the column strings beside them. patch and remove do their writes
 * inside one transaction, and remove checks every id before it deletes anything. Binding to a
 * matter goes through the MatterCheck callback, which is set from outside.
 */
#include "ai/conversations.hpp"

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::ai {

using api::ApiError;
using nlohmann::json;

// The order here must match the indexes that messageRecord reads, 0 to 7; it is exported so other
// queries can select the same columns.
const char* const kMessageColumns = "id, role, text, run_id, ordinal, answer, file_ids, created_at";

// answer and file_ids hold JSON text. They are parsed with exceptions off, so bad text gives a
// discarded value instead of throwing; fileIds then falls back to an empty array.
json messageRecord(const storage::Query& q) {
    json record = {{"id", q.text(0)},
                   {"role", q.text(1)},
                   {"text", q.text(2)},
                   {"runId", q.isNull(3) ? json(nullptr) : json(q.text(3))},
                   {"ordinal", q.integer(4)},
                   {"answer", nullptr},
                   {"fileIds", json::parse(q.text(6), nullptr, false)},
                   {"createdAt", q.text(7)}};
    // A NULL answer column leaves answer as null.
    if (!q.isNull(5)) record["answer"] = json::parse(q.text(5), nullptr, false);
    if (record["fileIds"].is_discarded()) record["fileIds"] = json::array();
    return record;
}

namespace {
// The order must match the indexes that conversationRecord reads, 0 to 6.
constexpr const char* kConversationColumns = "id, title, matter_id, status, version, created_at, updated_at";

json conversationRecord(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"title", q.text(1)},
            {"matterId", q.isNull(2) ? json(nullptr) : json(q.text(2))},
            {"status", q.text(3)},
            {"version", q.integer(4)},
            {"createdAt", q.text(5)},
            {"updatedAt", q.text(6)}};
}
}  // namespace

Conversations::Conversations(storage::Database& db) : db_(db) {}

// record checks no owner. Callers run requireOwned first, or read back a row they have just
// written.
json Conversations::record(const std::string& id) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kConversationColumns + " FROM ai_conversations WHERE id = ?");
    q.with(id);
    if (!q.next()) throw ApiError::notFound("对话不存在");
    return conversationRecord(q);
}

// The id, tenant and user must all match. An unbound conversation gives an empty string, not an
// exception.
std::string Conversations::requireOwned(const Owner& owner, const std::string& id) {
    auto db = db_.lock();
    auto q = db.query("SELECT matter_id FROM ai_conversations WHERE id = ? AND tenant_id = ? AND user_id = ?");
    q.with(id, owner.tenantId, owner.userId);
    if (!q.next()) throw ApiError::notFound("对话不存在");
    return q.isNull(0) ? std::string() : q.text(0);
}

// The two queries differ only in the matter filter. They sort newest updated_at first, and rowid
// DESC breaks ties between equal timestamps so the page order stays stable.
json Conversations::list(const Owner& owner, const api::Page& page, const std::optional<std::string>& matterId) {
    auto db = db_.lock();
    if (matterId) {
        return storage::pagedList(
            db, page,
            {.count = "SELECT count(*) FROM ai_conversations WHERE tenant_id = ? AND user_id = ? AND matter_id = ?",
             .rows = "SELECT id, title, matter_id, status, version, created_at, updated_at FROM ai_conversations"
                     " WHERE tenant_id = ? AND user_id = ? AND matter_id = ? ORDER BY updated_at DESC, rowid DESC"},
            conversationRecord, owner.tenantId, owner.userId, *matterId);
    }
    return storage::pagedList(db, page,
                              {.count = "SELECT count(*) FROM ai_conversations WHERE tenant_id = ? AND user_id = ?",
                               .rows = "SELECT id, title, matter_id, status, version, created_at, updated_at FROM ai_conversations"
                                       " WHERE tenant_id = ? AND user_id = ? ORDER BY updated_at DESC, rowid DESC"},
                              conversationRecord, owner.tenantId, owner.userId);
}

// When no matterCheck_ is set, binding to a matter fails with the same 404 as an unknown matter.
// When one is set, it throws for a matter the tenant lacks, before any row is written.
json Conversations::create(const Owner& owner, const std::string& title, const std::optional<std::string>& matterId) {
    if (matterId) {
        if (!matterCheck_) throw ApiError::notFound("案件不存在");
        matterCheck_(owner.tenantId, *matterId);
    }
    auto id = storage::newId();
    auto now = storage::isoNow();
    auto db = db_.lock();
    db.query("INSERT INTO ai_conversations (id, tenant_id, user_id, title, matter_id, created_at, updated_at)"
              " VALUES (?, ?, ?, ?, ?, ?, ?)")
        .with(id, owner.tenantId, owner.userId, title, matterId, now, now)
        .run();
    // The row is read back so that the columns the INSERT leaves out (status, version) come as the
    // database stored them.
    return record(id);
}

// contextVersion comes from a column that conversationRecord does not select, so it is read
// separately. currentRun is null when the conversation has no runs.
json Conversations::detail(const Owner& owner, const std::string& id) {
    requireOwned(owner, id);
    auto db = db_.lock();
    auto conversation = record(id);
    auto version = db.query("SELECT context_version FROM ai_conversations WHERE id = ?");
    version.with(id);
    // The result of next() is not checked because requireOwned has just found this row.
    version.next();
    json currentRun = nullptr;
    // The latest run is chosen by created_at, and rowid breaks ties between runs created in the
    // same instant.
    auto run = db.query("SELECT id, status FROM ai_runs WHERE conversation_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 1");
    run.with(id);
    if (run.next()) currentRun = {{"id", run.text(0)}, {"status", run.text(1)}};
    return {{"conversation", conversation}, {"currentRun", currentRun}, {"contextVersion", version.integer(0)}};
}

// Optimistic concurrency. If the stored version is 3 and the client sends 3, the change applies
// and the version becomes 4; a second client still sending 3 then gets staleVersion. When no
// version is sent, the check is skipped.
json Conversations::patch(const Owner& owner, const std::string& id, const ConversationChanges& changes) {
    requireOwned(owner, id);
    auto db = db_.lock();
    // The read, the version check and the updates share one transaction, so no other write can
    // slip between the check and the bump.
    auto tx = db.transaction();
    auto current = record(id);
    if (changes.version && *changes.version != current["version"].get<std::int64_t>()) throw ApiError::staleVersion();
    auto now = storage::isoNow();
    if (changes.title) db.query("UPDATE ai_conversations SET title = ? WHERE id = ?").with(*changes.title, id).run();
    if (changes.status) db.query("UPDATE ai_conversations SET status = ? WHERE id = ?").with(*changes.status, id).run();
    // The version and updated_at advance even when neither title nor status is given.
    db.query("UPDATE ai_conversations SET version = version + 1, updated_at = ? WHERE id = ?").with(now, id).run();
    auto updated = record(id);
    tx.commit();
    return updated;
}

std::vector<std::string> Conversations::remove(const Owner& owner, const std::vector<std::string>& ids) {
    auto db = db_.lock();
    // Every id must be the owner's before anything is deleted: a batch is all or nothing.
    for (const auto& id : ids) requireOwned(owner, id);
    std::vector<std::string> activeRuns;
    auto tx = db.transaction();
    for (const auto& id : ids) {
        // Runs still accepted or running are collected before their rows go, so the caller learns
        // which live runs belonged to the deleted conversations.
        auto runs = db.query("SELECT id FROM ai_runs WHERE conversation_id = ? AND status IN ('accepted', 'running')");
        runs.with(id);
        while (runs.next()) activeRuns.push_back(runs.text(0));
        // Events go first because their subquery finds runs by conversation; deleting the runs
        // before them would leave these events unmatched. Repeating an id deletes nothing the
        // second time.
        db.query("DELETE FROM ai_run_events WHERE run_id IN (SELECT id FROM ai_runs WHERE conversation_id = ?)").with(id).run();
        db.query("DELETE FROM ai_runs WHERE conversation_id = ?").with(id).run();
        db.query("DELETE FROM ai_messages WHERE conversation_id = ?").with(id).run();
        db.query("DELETE FROM ai_conversations WHERE id = ?").with(id).run();
    }
    tx.commit();
    return activeRuns;
}

// Messages are returned in ordinal order, not in order of creation time.
json Conversations::messages(const Owner& owner, const std::string& id, const api::Page& page) {
    requireOwned(owner, id);
    auto db = db_.lock();
    return storage::pagedList(db, page,
                              {.count = "SELECT count(*) FROM ai_messages WHERE conversation_id = ?",
                               .rows = "SELECT id, role, text, run_id, ordinal, answer, file_ids, created_at FROM ai_messages"
                                       " WHERE conversation_id = ? ORDER BY ordinal"},
                              messageRecord, id);
}

// Both the conversation id and the message id must match, so a message from another conversation
// is 404.
json Conversations::message(const Owner& owner, const std::string& id, const std::string& messageId) {
    requireOwned(owner, id);
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kMessageColumns + " FROM ai_messages WHERE conversation_id = ? AND id = ?");
    q.with(id, messageId);
    if (!q.next()) throw ApiError::notFound("消息不存在");
    return messageRecord(q);
}

// One missing message throws 404 for the whole call, and no partial excerpts are answered.
json Conversations::excerpts(const Owner& owner, const std::string& id, const json& selections) {
    requireOwned(owner, id);
    auto db = db_.lock();
    json out = json::array();
    for (const auto& selection : selections) {
        auto q = db.query("SELECT role, text FROM ai_messages WHERE conversation_id = ? AND id = ?");
        q.with(id, selection["messageId"].get<std::string>());
        if (!q.next()) throw ApiError::notFound("消息不存在");
        auto points = q.text(1);
        // Offsets count characters, not bytes.
        std::size_t start = static_cast<std::size_t>(selection.value("start", 0));
        std::size_t end = static_cast<std::size_t>(selection.value("end", 0));
        std::string text;
        std::size_t index = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // A byte is a lead byte unless it has the form 10xxxxxx. index therefore counts code
            // points, and every byte of one character shares an index, so characters are copied
            // whole. For "借a款" (3+1+3 bytes) with start 1 and end 2, only "a" is kept.
            bool lead = (static_cast<unsigned char>(points[i]) & 0xC0) != 0x80;
            if (lead && i > 0) ++index;
            if (index >= start && index < end) text.push_back(points[i]);
        }
        out.push_back({{"messageId", selection["messageId"]}, {"role", q.text(0)}, {"start", start}, {"end", end}, {"text", text}});
    }
    return {{"excerpts", out}};
}

}  // namespace tavio::ai
