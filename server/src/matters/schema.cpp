#include "matters/schema.hpp"

#include <array>

#include "storage/migrations.hpp"

namespace tavio::matters {

namespace {
// Rows carry an integer `seq` beside their text id so the text-search tables can point at
// them by a stable rowid. A row in the recycle bin has `deleted_at` set; every read of
// live data filters on it.
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
CREATE TABLE matters (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  title TEXT NOT NULL,
  case_type TEXT NOT NULL,
  role TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'active',
  cause_code TEXT,
  case_no TEXT,
  court TEXT,
  our_party TEXT,
  counterparty TEXT,
  small_claims INTEGER NOT NULL DEFAULT 0,
  foreign_related INTEGER NOT NULL DEFAULT 0,
  created_by TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT,
  deleted_by TEXT
);
CREATE INDEX matters_live ON matters(tenant_id, deleted_at, updated_at DESC, seq DESC);
CREATE TABLE matter_proceedings (
  id TEXT PRIMARY KEY,
  matter_id TEXT NOT NULL REFERENCES matters(id) ON DELETE CASCADE,
  sequence INTEGER NOT NULL,
  stage TEXT NOT NULL,
  case_number TEXT,
  court_name TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX matter_proceedings_matter ON matter_proceedings(matter_id, sequence);
-- Title, case number, court and both sides of every matter, searched by three-character
-- pieces so Chinese text matches anywhere inside a word. rowid = matters.seq.
CREATE VIRTUAL TABLE matter_search USING fts5(title, case_no, court, parties, tokenize = 'trigram');

-- Parties, notes and work records belong to a container: a matter (or, later, a workspace).
CREATE TABLE parties (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  container_kind TEXT NOT NULL,
  container_id TEXT NOT NULL,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  role TEXT NOT NULL,
  side TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  service_address TEXT,
  agents TEXT NOT NULL DEFAULT '[]',
  details TEXT,
  source_refs TEXT NOT NULL DEFAULT '[]',
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT
);
CREATE INDEX parties_container ON parties(container_kind, container_id, deleted_at, position);
CREATE VIRTUAL TABLE party_search USING fts5(name, tokenize = 'trigram');
CREATE TABLE notes (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  container_kind TEXT NOT NULL,
  container_id TEXT NOT NULL,
  text TEXT NOT NULL,
  pinned INTEGER NOT NULL DEFAULT 0,
  source_ref TEXT,
  created_by TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX notes_container ON notes(container_kind, container_id, pinned DESC, created_at DESC);
CREATE TABLE work_records (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  tenant_id TEXT NOT NULL,
  container_kind TEXT NOT NULL,
  container_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  occurred_at TEXT NOT NULL,
  minutes INTEGER,
  amount_fen INTEGER,
  description TEXT NOT NULL,
  billable INTEGER NOT NULL DEFAULT 1,
  created_by TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX work_records_container ON work_records(container_kind, container_id, occurred_at DESC);

-- The case overview: the current one per matter, and every version it has had.
CREATE TABLE matter_overviews (
  matter_id TEXT PRIMARY KEY REFERENCES matters(id) ON DELETE CASCADE,
  status TEXT NOT NULL,
  body TEXT NOT NULL,
  input_hash TEXT NOT NULL,
  version INTEGER NOT NULL DEFAULT 1,
  current_version_no INTEGER NOT NULL,
  generated_at TEXT NOT NULL,
  error TEXT
);
CREATE TABLE matter_overview_versions (
  matter_id TEXT NOT NULL REFERENCES matters(id) ON DELETE CASCADE,
  version_no INTEGER NOT NULL,
  body TEXT NOT NULL,
  author TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (matter_id, version_no)
);
CREATE TABLE adopted_conclusions (
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  matter_id TEXT NOT NULL REFERENCES matters(id) ON DELETE CASCADE,
  text TEXT NOT NULL,
  conversation_id TEXT,
  message_id TEXT,
  sources TEXT NOT NULL DEFAULT '[]',
  adopted_by TEXT NOT NULL,
  adopted_at TEXT NOT NULL
);
CREATE INDEX adopted_conclusions_matter ON adopted_conclusions(matter_id, adopted_at DESC);
)sql"},
    // Every two-character piece of the texts matter_search holds, lower-cased as LIKE compares
    // them: a two-character term (below the trigram size) is looked up here instead of
    // scanning every matter. Filled for the matters already stored.
    storage::Migration{2, R"sql(
CREATE TABLE matter_pairs (
  pair TEXT NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY (pair, seq)
) WITHOUT ROWID;
CREATE INDEX matter_pairs_seq ON matter_pairs(seq);
WITH RECURSIVE texts(seq, text) AS (
  SELECT seq, title FROM matters WHERE deleted_at IS NULL
  UNION ALL SELECT seq, case_no FROM matters WHERE deleted_at IS NULL AND case_no IS NOT NULL
  UNION ALL SELECT seq, court FROM matters WHERE deleted_at IS NULL AND court IS NOT NULL
  UNION ALL SELECT seq, our_party FROM matters WHERE deleted_at IS NULL AND our_party IS NOT NULL
  UNION ALL SELECT seq, counterparty FROM matters WHERE deleted_at IS NULL AND counterparty IS NOT NULL
  UNION ALL SELECT m.seq, p.name FROM parties p JOIN matters m ON m.id = p.container_id
    WHERE p.container_kind = 'matter' AND p.deleted_at IS NULL AND m.deleted_at IS NULL
), pieces(seq, text, at) AS (
  SELECT seq, lower(text), 1 FROM texts WHERE length(text) >= 2
  UNION ALL SELECT seq, text, at + 1 FROM pieces WHERE at < length(text) - 1
)
INSERT OR IGNORE INTO matter_pairs (pair, seq) SELECT substr(text, at, 2), seq FROM pieces;
)sql"},
    // Each change to a full-text index writes a small segment of its own, and a lookup reads
    // every segment: with the indexes merged into one and any two segments merged after each
    // change (see mergeIndex), a search reads about half as many pages.
    storage::Migration{3, R"sql(
INSERT INTO matter_search (matter_search, rank) VALUES ('usermerge', 2);
INSERT INTO matter_search (matter_search) VALUES ('optimize');
INSERT INTO party_search (party_search, rank) VALUES ('usermerge', 2);
INSERT INTO party_search (party_search) VALUES ('optimize');
)sql"},
};
}  // namespace

storage::Schema schema() { return {"matters", kMigrations}; }

}  // namespace tavio::matters
