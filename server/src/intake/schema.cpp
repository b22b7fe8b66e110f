#include "intake/schema.hpp"

#include <array>

namespace tavio::intake {

namespace {
// A draft keeps the account as given and, once read, what was read from it (JSON texts).
// preview_token is set by a preview and cleared by any change, so a confirm always records
// what the lawyer saw.
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
CREATE TABLE intake_drafts (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  matter_id TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft',
  source_type TEXT NOT NULL,
  source_text TEXT NOT NULL,
  source_ref TEXT,
  extracted TEXT,
  candidates TEXT NOT NULL DEFAULT '[]',
  preview_token TEXT,
  outcome TEXT,
  version INTEGER NOT NULL DEFAULT 1,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX intake_drafts_matter ON intake_drafts(tenant_id, matter_id, created_at);
)sql"},
};
}  // namespace

storage::Schema schema() { return {"intake", kMigrations}; }

}  // namespace tavio::intake
