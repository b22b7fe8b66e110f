/*
 * Keeps feedback records in one table from a single migration, where the integer seq gives the
 * insertion order and id is the public key. create inserts a row and reads it back through the
 * same column list and recordJson that the listings use. Both list methods page with pagedList,
 * newest first by seq, and the tenant-wide list also joins each author's email.
 */
#include "feedback/feedback.hpp"

#include <array>

#include "api/api_error.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::feedback {

using nlohmann::json;

namespace {
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
CREATE TABLE feedback (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  category TEXT NOT NULL,
  text TEXT NOT NULL,
  page_ref TEXT,
  status TEXT NOT NULL DEFAULT 'new',
  triage_note TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX feedback_tenant_user ON feedback(tenant_id, user_id, seq);
)sql"},
};

// recordJson reads these by position 0 to 6; listTenant appends user_id and email at 7 and 8.
constexpr const char* kColumns = "f.id, f.category, f.text, f.page_ref, f.status, f.triage_note, f.created_at";

// pageRef is always present, as null when unset, while triageNote appears only once stored.
json recordJson(const storage::Query& q) {
    json record = {{"id", q.text(0)},
                   {"category", q.text(1)},
                   {"text", q.text(2)},
                   {"pageRef", q.isNull(3) ? json(nullptr) : json(q.text(3))},
                   {"status", q.text(4)},
                   {"createdAt", q.text(6)}};
    if (!q.isNull(5)) record["triageNote"] = q.text(5);
    return record;
}
}  // namespace

storage::Schema schema() { return {"feedback", kMigrations}; }

// An empty pageRef is stored as NULL, and status takes the table default 'new'; the row is read
// back under the same lock.
json FeedbackStore::create(const api::Membership& tenant, const api::Principal& user, const NewFeedback& feedback) {
    std::string id = storage::newId();
    auto db = db_.lock();
    db.query(
          "INSERT INTO feedback (id, tenant_id, user_id, category, text, page_ref, created_at)"
          " VALUES (?, ?, ?, ?, ?, ?, ?)")
        .with(id, tenant.tenantId, user.userId, feedback.category, feedback.text,
              feedback.pageRef.empty() ? std::optional<std::string>() : std::optional(feedback.pageRef),
              storage::isoNow())
        .run();
    auto q = db.query(std::string("SELECT ") + kColumns + " FROM feedback f WHERE f.id = ?");
    q.with(id);
    if (!q.next()) throw std::runtime_error("feedback just written is missing");
    return recordJson(q);
}

json FeedbackStore::listMine(const api::Membership& tenant, const api::Principal& user, const storage::Page& page) {
    auto db = db_.lock();
    // Filtered by tenant and author both, so one user's feedback in another tenant stays out.
    const std::string where = " FROM feedback f WHERE f.tenant_id = ? AND f.user_id = ?";
    return storage::pagedList(db, page,
                              {.count = "SELECT COUNT(*)" + where,
                               .rows = std::string("SELECT ") + kColumns + where + " ORDER BY f.seq DESC"},
                              recordJson, tenant.tenantId, user.userId);
}

json FeedbackStore::listTenant(const api::Membership& tenant, const storage::Page& page) {
    // The role is checked before the database is locked.
    if (tenant.role != "owner" && tenant.role != "admin") {
        throw api::ApiError::forbidden("只有团队的所有者和管理员可以查看全部成员的反馈");
    }
    auto db = db_.lock();
    // LEFT JOIN keeps feedback whose author has no users row, with a null email.
    const std::string where = " FROM feedback f LEFT JOIN users u ON u.id = f.user_id WHERE f.tenant_id = ?";
    return storage::pagedList(db, page,
                              {.count = "SELECT COUNT(*)" + where,
                               .rows = std::string("SELECT ") + kColumns + ", f.user_id, u.email" + where +
                                       " ORDER BY f.seq DESC"},
                              [](const storage::Query& q) {
                                  json record = recordJson(q);
                                  record["userId"] = q.text(7);
                                  record["email"] = q.isNull(8) ? json(nullptr) : json(q.text(8));
                                  return record;
                              },
                              tenant.tenantId);
}

}  // namespace tavio::feedback
