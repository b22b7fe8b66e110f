/*
 * Declares the "ai" storage schema as one migration that creates four tables: conversations, their
 * messages, their runs, and each run's events. Messages and runs point at their conversation, and
 * events point at their run, all with ON DELETE CASCADE.
 */
#include "ai/schema.hpp"

#include <array>

#include "storage/migrations.hpp"

namespace tavio::ai {

namespace {
// Message ordinals are unique within a conversation, and event seq values are unique within a run
// through the (run_id, seq) key. Runs are indexed by conversation and creation time, and
// separately by status, so runs in a given state can be found without a scan.
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
CREATE TABLE ai_conversations (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  matter_id TEXT,
  status TEXT NOT NULL DEFAULT 'active',
  context_version INTEGER NOT NULL DEFAULT 1,
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX ai_conversations_owner ON ai_conversations(tenant_id, user_id, updated_at);
CREATE TABLE ai_messages (
  id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL REFERENCES ai_conversations(id) ON DELETE CASCADE,
  ordinal INTEGER NOT NULL,
  role TEXT NOT NULL,
  text TEXT NOT NULL,
  run_id TEXT,
  answer TEXT,
  file_ids TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL,
  UNIQUE (conversation_id, ordinal)
);
CREATE TABLE ai_runs (
  id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL REFERENCES ai_conversations(id) ON DELETE CASCADE,
  tenant_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  status TEXT NOT NULL,
  error_code TEXT,
  engine TEXT NOT NULL,
  user_message_id TEXT NOT NULL,
  assistant_message_id TEXT,
  retry_of TEXT,
  created_at TEXT NOT NULL,
  finished_at TEXT
);
CREATE INDEX ai_runs_conversation ON ai_runs(conversation_id, created_at);
CREATE INDEX ai_runs_status ON ai_runs(status);
CREATE TABLE ai_run_events (
  run_id TEXT NOT NULL REFERENCES ai_runs(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  type TEXT NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY (run_id, seq)
) WITHOUT ROWID;
)sql"},
};
}  // namespace

// The migration list is registered under the name "ai", and its single migration is numbered 1.
storage::Schema schema() { return {"ai", kMigrations}; }

}  // namespace tavio::ai
