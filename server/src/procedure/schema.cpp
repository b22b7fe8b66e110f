/*
 * Declares the procedure tables through one migration, version 1: matter events, the tasks of
 * matters and workspaces, and the reminders of tasks, each with indexes for lookups by tenant and
 * container. The schema is registered under the name procedure.
 */
#include "procedure/schema.hpp"

#include <array>

#include "storage/migrations.hpp"

namespace tavio::procedure {

namespace {
// Each table's seq integer key follows insertion and serves as the tie-breaker in ordered queries;
// reminders reference tasks so that deleting a task deletes its reminders.
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
-- Events are never deleted: a revoked one keeps its row with revoked_at set.
CREATE TABLE matter_events (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  matter_id TEXT NOT NULL,
  type TEXT NOT NULL,
  occurred_at TEXT NOT NULL,
  payload TEXT,
  recorded_by TEXT NOT NULL,
  recorded_at TEXT NOT NULL,
  revoked_at TEXT
);
CREATE INDEX matter_events_matter ON matter_events(tenant_id, matter_id, occurred_at, seq);
-- Tasks of a container (a matter or a workspace). A rule task names the event and rule it
-- was derived from, once per pair; a manual task names neither.
CREATE TABLE tasks (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  container_kind TEXT NOT NULL,
  container_id TEXT NOT NULL,
  title TEXT NOT NULL,
  kind TEXT NOT NULL,
  status TEXT NOT NULL,
  origin TEXT NOT NULL,
  due_at TEXT,
  note TEXT NOT NULL DEFAULT '',
  reminder_offsets TEXT NOT NULL DEFAULT '[]',
  suspended INTEGER NOT NULL DEFAULT 0,
  holiday_fallback INTEGER NOT NULL DEFAULT 0,
  trace TEXT,
  source_event_id TEXT,
  rule_code TEXT,
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (source_event_id, rule_code)
);
CREATE INDEX tasks_container ON tasks(tenant_id, container_kind, container_id, due_at);
CREATE INDEX tasks_tenant_due ON tasks(tenant_id, status, due_at);
CREATE TABLE reminders (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
  fire_at TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX reminders_task ON reminders(task_id, status, fire_at);
CREATE INDEX reminders_due ON reminders(status, fire_at);
)sql"},
};
}  // namespace

// Pairs the name procedure with the migration list; an added migration belongs in kMigrations.
storage::Schema schema() { return {"procedure", kMigrations}; }

}  // namespace tavio::procedure
