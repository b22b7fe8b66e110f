/*
 * Declares the documents module's storage layout as one numbered migration and gives it to the
 * storage layer under the name "documents". Documents own their numbered versions and drafting
 * runs through cascading foreign keys, and each run owns its ordered events, so deleting a
 * document is declared to remove its whole history.
 */
#include "documents/schema.hpp"

#include <array>

namespace tavio::documents {

namespace {
// The single migration creates all five tables. documents carries both current_version_no and a
// separate version column starting at 1. Versions are keyed by (document_id, version_no) and run
// events by (run_id, seq), and CHECK constraints limit run and template statuses to fixed sets.
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
CREATE TABLE documents (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  container_type TEXT NOT NULL,
  container_id TEXT NOT NULL,
  form TEXT NOT NULL,
  stance TEXT NOT NULL,
  render_mode TEXT NOT NULL,
  status TEXT NOT NULL,
  title TEXT NOT NULL,
  template_id TEXT NOT NULL,
  template_version INTEGER NOT NULL,
  cause_code TEXT,
  current_version_no INTEGER NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  drafting_status TEXT,
  drafting_run_id TEXT,
  drafting_error TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX documents_container ON documents(tenant_id, container_type, container_id, updated_at);
CREATE TABLE document_versions (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  version_no INTEGER NOT NULL,
  sections TEXT NOT NULL,
  author TEXT NOT NULL,
  change_summary TEXT,
  created_at TEXT NOT NULL,
  PRIMARY KEY (document_id, version_no)
);
CREATE TABLE tenant_templates (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  name TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('draft', 'active', 'retired')),
  version INTEGER NOT NULL DEFAULT 1,
  base_template_id TEXT NOT NULL,
  base_version INTEGER NOT NULL,
  patch TEXT NOT NULL,
  deleted_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX tenant_templates_tenant ON tenant_templates(tenant_id, updated_at);
CREATE TABLE document_runs (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('requested', 'running', 'completed', 'failed', 'stopped')),
  section_key TEXT,
  instructions TEXT,
  error_code TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  finished_at TEXT
);
CREATE INDEX document_runs_document ON document_runs(tenant_id, document_id, created_at);
CREATE TABLE document_run_events (
  run_id TEXT NOT NULL REFERENCES document_runs(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  type TEXT NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY (run_id, seq)
) WITHOUT ROWID;
CREATE INDEX document_runs_status ON document_runs(status);
)sql"},
};
}  // namespace

// Pairs the module name with the migration list defined above.
storage::Schema schema() { return {"documents", kMigrations}; }

}  // namespace tavio::documents
