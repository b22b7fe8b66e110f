/*
 * Keeps materials, each one file filed into a matter or workspace of a tenant, in SQLite, with one
 * rules analysis per file and one full-text row per material. attach or copy writes the materials
 * row. ensureAnalysis then creates the file's analysis row and, if the text is already read, posts
 * runAnalysis to workers_; when reading finishes later, the FileStore's onTextRead callback
 * (textRead) runs it instead. runAnalysis stores the category, summary and overview, then
 * indexFile rewrites the material_text row of every material made from that file. search, text and
 * filings read those rows for the AI engine, and because the analysis is keyed by tenant and file,
 * all materials of one file share it.
 */
#include "materials/store.hpp"

#include <array>
#include <set>

#include "api/api_error.hpp"
#include "materials/analysis.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"
#include "storage/migrations.hpp"

namespace tavio::materials {

using api::ApiError;
using nlohmann::json;

namespace {
// Version 1 of the schema. The UNIQUE key lets a file sit only once in each container, and the
// container index serves list's filter and its pinned and created_at ordering. In material_text
// only title and body are searched; the UNINDEXED columns are stored for filtering, and trigram
// matching needs terms of at least three characters.
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
CREATE TABLE materials (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  container_type TEXT NOT NULL CHECK (container_type IN ('matter', 'workspace')),
  container_id TEXT NOT NULL,
  file_id TEXT NOT NULL,
  title TEXT NOT NULL,
  category_override TEXT,
  pinned INTEGER NOT NULL DEFAULT 0,
  version INTEGER NOT NULL DEFAULT 1,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (tenant_id, container_type, container_id, file_id)
);
CREATE INDEX materials_container ON materials(tenant_id, container_type, container_id, pinned, created_at);
CREATE INDEX materials_file ON materials(tenant_id, file_id);
CREATE TABLE material_analyses (
  tenant_id TEXT NOT NULL,
  file_id TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('awaiting_ocr', 'processing', 'completed', 'failed')),
  error TEXT,
  category TEXT,
  summary TEXT,
  overview TEXT,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (tenant_id, file_id)
);
CREATE VIRTUAL TABLE material_text USING fts5(
  material_id UNINDEXED, tenant_id UNINDEXED, container_type UNINDEXED, container_id UNINDEXED, title, body,
  tokenize = 'trigram');
)sql"},
};

// The column order matches the field order of Row, which every reader builds by position, 0 to 10.
constexpr const char* kColumns =
    "SELECT id, tenant_id, container_type, container_id, file_id, title, category_override, pinned, version,"
    " created_at, updated_at FROM materials";

ApiError materialNotFound() { return ApiError::notFound("材料不存在"); }

// The same conflict is raised by attach, copy and move when the target container already holds the
// file.
ApiError alreadyAttached() {
    return ApiError::conflict("MATERIAL_ALREADY_ATTACHED", "这份文件已在该案件或工作区的材料中");
}

// Counts UTF-8 code points by counting every byte that is not a continuation byte (10xxxxxx): 借条
// is six bytes and two characters. search uses it for its short-term rule and indexStatus for its
// character count.
std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}
}  // namespace

// One materials row. categoryOverride is set by patch or carried over by copy, and version rises
// with each patch and move.
struct MaterialStore::Row {
    std::string id, tenantId, containerType, containerId, fileId, title;
    std::optional<std::string> categoryOverride;
    bool pinned = false;
    std::int64_t version = 1;
    std::string createdAt, updatedAt;
};

// Registers textRead with the FileStore, so each finished text reading reaches this store; the
// callback captures this.
MaterialStore::MaterialStore(storage::Database& db, files::FileStore& files, ContainerCheck check)
    : db_(db), files_(files), check_(std::move(check)), workers_(1) {
    files_.onTextRead([this](const files::FileInfo& file) { textRead(file); });
}

MaterialStore::~MaterialStore() { workers_.stop(); }

// Tenant and id must both match, so a material of another tenant reads as missing.
std::optional<MaterialStore::Row> MaterialStore::row(const std::string& tenantId, const std::string& materialId) {
    auto db = db_.lock();
    auto q = db.query(std::string(kColumns) + " WHERE tenant_id = ? AND id = ?");
    q.with(tenantId, materialId);
    if (!q.next()) return std::nullopt;
    Row r{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.optionalText(6), q.integer(7) != 0,
          q.integer(8), q.text(9), q.text(10)};
    return r;
}

// Throws the not-found error instead of answering nothing. Every public method that takes a
// material id uses it, except text and containerText, which answer nothing instead.
MaterialStore::Row MaterialStore::require(const std::string& tenantId, const std::string& materialId) {
    auto r = row(tenantId, materialId);
    if (!r) throw materialNotFound();
    return *r;
}

// Builds one material's response from the file's analysis row, the FileStore's record of the file
// and the materials row. category is the analysis result, categoryOverride the user's own, and
// both are sent. analysis and file are null when there is no analysis row or no file.
json MaterialStore::view(const Row& r, bool withOverview) {
    auto db = db_.lock();
    json analysis = nullptr;
    json overview = nullptr;
    std::optional<std::string> category;
    {
        auto q = db.query(
            "SELECT status, error, category, summary, overview, updated_at FROM material_analyses"
            " WHERE tenant_id = ? AND file_id = ?");
        q.with(r.tenantId, r.fileId);
        if (q.next()) {
            category = q.optionalText(2);
            analysis = {{"status", q.text(0)},
                        {"error", q.isNull(1) ? json(nullptr) : json(q.text(1))},
                        {"category", category ? json(*category) : json(nullptr)},
                        {"summary", q.isNull(3) ? json(nullptr) : json(q.text(3))},
                        {"method", "rules"},
                        {"updatedAt", q.text(5)}};
            // Parsed without exceptions, so stored text that isn't valid JSON leaves overview as a
            // non-object, and the empty default below is used instead.
            if (withOverview && !q.isNull(4)) overview = json::parse(q.text(4), nullptr, false);
        }
    }
    json file = nullptr;
    if (auto f = files_.find(r.tenantId, r.fileId)) {
        file = {{"id", f->id},           {"filename", f->filename}, {"contentType", f->contentType},
                {"size", f->size},       {"ocrStatus", f->ocrStatus},
                {"ocrError", f->ocrError ? json(*f->ocrError) : json(nullptr)}};
    }
    json material = {{"id", r.id},
                     {"fileId", r.fileId},
                     {"title", r.title},
                     {"containerType", r.containerType},
                     {"containerId", r.containerId},
                     {"category", category ? json(*category) : json(nullptr)},
                     {"categoryOverride", r.categoryOverride ? json(*r.categoryOverride) : json(nullptr)},
                     {"pinned", r.pinned},
                     {"version", r.version},
                     {"createdAt", r.createdAt},
                     {"updatedAt", r.updatedAt}};
    json out = {{"material", material}, {"analysis", analysis}, {"file", file}};
    // Only get passes true. Other answers leave the key out entirely, while get always has one,
    // empty until the analysis has stored an overview.
    if (withOverview) {
        out["overview"] = overview.is_object() ? overview
                                               : json{{"keyElements", json::object()},
                                                      {"timeline", json::array()},
                                                      {"notableClauses", json::array()}};
    }
    return out;
}

json MaterialStore::list(const std::string& tenantId, const Container& container, const api::Page& page) {
    check_(tenantId, container);
    std::vector<Row> rows;
    std::int64_t total = 0;
    {
        auto db = db_.lock();
        // total counts the whole container rather than the page, for pageBody.
        auto count = db.query("SELECT COUNT(*) FROM materials WHERE tenant_id = ? AND container_type = ? AND container_id = ?");
        count.with(tenantId, container.type, container.id);
        if (count.next()) total = count.integer(0);
        auto q = db.query(std::string(kColumns) +
                           " WHERE tenant_id = ? AND container_type = ? AND container_id = ?"
                           " ORDER BY pinned DESC, created_at DESC, id LIMIT ? OFFSET ?");
        q.with(tenantId, container.type, container.id, page.pageSize, page.offset());
        while (q.next()) {
            rows.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.optionalText(6),
                            q.integer(7) != 0, q.integer(8), q.text(9), q.text(10)});
        }
    }
    json records = json::array();
    // Rows are rendered after the block that read them, each through view, which runs queries of
    // its own.
    for (const auto& r : rows) records.push_back(view(r, false));
    return storage::pageBody(page, records, total);
}

json MaterialStore::attach(const std::string& tenantId, const std::string& userId, const Container& container,
                           const std::string& fileId, const std::optional<std::string>& title) {
    check_(tenantId, container);
    auto file = files_.find(tenantId, fileId);
    if (!file) throw ApiError::notFound("文件不存在");
    // Only a confirmed upload may become a material.
    if (file->status != "confirmed") {
        throw ApiError::conflict("UPLOAD_NOT_CONFIRMED", "文件还没有确认上传，暂不能归入材料");
    }
    std::string id = storage::newId();
    std::string now = storage::isoNow();
    {
        auto db = db_.lock();
        // Checked here so the answer is MATERIAL_ALREADY_ATTACHED; the table's UNIQUE key holds
        // the same rule.
        auto existing = db.query(
            "SELECT 1 FROM materials WHERE tenant_id = ? AND container_type = ? AND container_id = ? AND file_id = ?");
        existing.with(tenantId, container.type, container.id, fileId);
        if (existing.next()) throw alreadyAttached();
        db.query(
               "INSERT INTO materials (id, tenant_id, container_type, container_id, file_id, title, created_by,"
               " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with(id, tenantId, container.type, container.id, fileId, title.value_or(file->filename), userId, now, now)
            .run();
    }
    // Creates the file's analysis row when it has none and queues the rules if the text is already
    // read. A file already analysed for another material keeps that analysis and is not run again.
    ensureAnalysis(tenantId, fileId, false);
    return view(require(tenantId, id), false);
}

json MaterialStore::get(const std::string& tenantId, const std::string& materialId) {
    return view(require(tenantId, materialId), true);
}

json MaterialStore::patch(const std::string& tenantId, const std::string& materialId, const MaterialChanges& changes) {
    {
        auto db = db_.lock();
        auto current = require(tenantId, materialId);
        // Optimistic check: the client must send the version it read, or staleVersion is thrown.
        // The update below raises version by one, so a later write made from this version is
        // refused too.
        if (current.version != changes.version) throw ApiError::staleVersion();
        auto tx = db.transaction();
        std::optional<std::string> override = current.categoryOverride;
        // An empty inner optional clears the override, and an unset category keeps
        // current.categoryOverride.
        if (changes.category) override = *changes.category;
        db.query("UPDATE materials SET title = ?, category_override = ?, pinned = ?, version = version + 1,"
                  " updated_at = ? WHERE tenant_id = ? AND id = ?")
            .with(changes.title.value_or(current.title), override, changes.pinned.value_or(current.pinned),
                  storage::isoNow(), tenantId, materialId)
            .run();
        // The search row holds its own copy of the title, so a rename is written there too, in the
        // same transaction.
        if (changes.title) {
            db.query("UPDATE material_text SET title = ? WHERE material_id = ? AND tenant_id = ?")
                .with(*changes.title, materialId, tenantId)
                .run();
        }
        tx.commit();
    }
    // The answer is read after the transaction commits.
    return view(require(tenantId, materialId), false);
}

// Deletes the material and its search row together. The file's analysis row stays, since it is
// keyed by file and any other material of that file reads it.
void MaterialStore::remove(const std::string& tenantId, const std::string& materialId) {
    auto db = db_.lock();
    require(tenantId, materialId);
    auto tx = db.transaction();
    db.query("DELETE FROM materials WHERE tenant_id = ? AND id = ?").with(tenantId, materialId).run();
    db.query("DELETE FROM material_text WHERE material_id = ? AND tenant_id = ?").with(materialId, tenantId).run();
    tx.commit();
}

json MaterialStore::fullText(const std::string& tenantId, const std::string& materialId) {
    auto r = require(tenantId, materialId);
    auto file = files_.find(tenantId, r.fileId);
    // A missing file or a failed reading gives TEXT_UNAVAILABLE, with the reader's own error when
    // there is one; any other state short of completed gives TEXT_NOT_READY.
    if (!file || file->ocrStatus == "failed") {
        throw ApiError::conflict("TEXT_UNAVAILABLE", file && file->ocrError ? *file->ocrError : "没有读出这份材料的文字");
    }
    if (file->ocrStatus != "completed") throw ApiError::conflict("TEXT_NOT_READY", "全文还没准备好，正在识别");
    // A completed reading with no text answers an empty string.
    return {{"materialId", r.id}, {"text", file->text.value_or("")}};
}

// With force, the rules run again even on a completed analysis, and a failed reading is requested
// again; see ensureAnalysis.
json MaterialStore::analyse(const std::string& tenantId, const std::string& materialId, bool force) {
    auto r = require(tenantId, materialId);
    ensureAnalysis(tenantId, r.fileId, force);
    return view(require(tenantId, materialId), false);
}

json MaterialStore::copy(const std::string& tenantId, const std::string& userId, const std::string& materialId,
                         const Container& to) {
    auto r = require(tenantId, materialId);
    check_(tenantId, to);
    std::string id = storage::newId();
    std::string now = storage::isoNow();
    {
        auto db = db_.lock();
        auto existing = db.query(
            "SELECT 1 FROM materials WHERE tenant_id = ? AND container_type = ? AND container_id = ? AND file_id = ?");
        existing.with(tenantId, to.type, to.id, r.fileId);
        if (existing.next()) throw alreadyAttached();
        // The copy gets its own id and keeps the title and category override, but it starts
        // unpinned and is recorded as created by the caller.
        db.query(
               "INSERT INTO materials (id, tenant_id, container_type, container_id, file_id, title, category_override,"
               " pinned, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)")
            .with(id, tenantId, to.type, to.id, r.fileId, r.title, r.categoryOverride, userId, now, now)
            .run();
    }
    // The analysis is the file's: the copy shares it and only enters the index.
    indexFile(tenantId, r.fileId);
    return view(require(tenantId, id), false);
}

json MaterialStore::move(const std::string& tenantId, const std::string& materialId, const Container& to) {
    auto r = require(tenantId, materialId);
    // Moving into the material's own container is refused with a 400 before the container is
    // checked.
    if (r.containerType == to.type && r.containerId == to.id) {
        throw ApiError(400, "SAME_CONTAINER", "同一容器内不能移动");
    }
    check_(tenantId, to);
    {
        auto db = db_.lock();
        auto existing = db.query(
            "SELECT 1 FROM materials WHERE tenant_id = ? AND container_type = ? AND container_id = ? AND file_id = ?");
        existing.with(tenantId, to.type, to.id, r.fileId);
        if (existing.next()) throw alreadyAttached();
        // The row and its search row change in one transaction, so the search row follows the
        // material to its new container in the same commit; version rises as in a patch.
        auto tx = db.transaction();
        db.query("UPDATE materials SET container_type = ?, container_id = ?, version = version + 1, updated_at = ?"
                  " WHERE tenant_id = ? AND id = ?")
            .with(to.type, to.id, storage::isoNow(), tenantId, materialId)
            .run();
        db.query("UPDATE material_text SET container_type = ?, container_id = ? WHERE material_id = ? AND tenant_id = ?")
            .with(to.type, to.id, materialId, tenantId)
            .run();
        tx.commit();
    }
    return view(require(tenantId, materialId), false);
}

// ready means a search row exists, and characters then counts the code points of the file's text,
// 0 when there is none. Without a search row the answer is failed only when the analysis failed,
// and indexing otherwise, even when there is no analysis row at all.
json MaterialStore::indexStatus(const std::string& tenantId, const std::string& materialId) {
    auto r = require(tenantId, materialId);
    auto db = db_.lock();
    std::string analysisStatus;
    {
        auto q = db.query("SELECT status FROM material_analyses WHERE tenant_id = ? AND file_id = ?");
        q.with(tenantId, r.fileId);
        if (q.next()) analysisStatus = q.text(0);
    }
    auto q = db.query("SELECT length(body) FROM material_text WHERE material_id = ? AND tenant_id = ?");
    q.with(materialId, tenantId);
    if (q.next()) {
        auto file = files_.find(tenantId, r.fileId);
        return {{"materialId", materialId},
                {"status", "ready"},
                {"characters", file && file->text ? characters(*file->text) : 0}};
    }
    return {{"materialId", materialId}, {"status", analysisStatus == "failed" ? "failed" : "indexing"}};
}

// Moves the file's analysis between awaiting_ocr, processing, completed and failed according to
// the state of the file's reading; a missing file does nothing.
void MaterialStore::ensureAnalysis(const std::string& tenantId, const std::string& fileId, bool force) {
    auto file = files_.find(tenantId, fileId);
    if (!file) return;
    std::string now = storage::isoNow();
    bool queue = false;
    {
        auto db = db_.lock();
        std::optional<std::string> status;
        {
            auto q = db.query("SELECT status FROM material_analyses WHERE tenant_id = ? AND file_id = ?");
            q.with(tenantId, fileId);
            if (q.next()) status = q.text(0);
        }
        // The first material of a file creates the row as awaiting_ocr.
        if (!status) {
            db.query("INSERT INTO material_analyses (tenant_id, file_id, status, updated_at) VALUES (?, ?, 'awaiting_ocr', ?)")
                .with(tenantId, fileId, now)
                .run();
            status = "awaiting_ocr";
        }
        // Once the text is read, an analysis is queued if none has run yet, if the last one
        // failed, or if forced. Otherwise a processing or completed analysis is left alone.
        if (file->ocrStatus == "completed" && (force || *status == "awaiting_ocr" || *status == "failed")) {
            db.query("UPDATE material_analyses SET status = 'processing', error = NULL, updated_at = ?"
                      " WHERE tenant_id = ? AND file_id = ?")
                .with(now, tenantId, fileId)
                .run();
            queue = true;
        } else if (file->ocrStatus == "failed") {
            if (force) {
                db.query("UPDATE material_analyses SET status = 'awaiting_ocr', error = NULL, updated_at = ?"
                          " WHERE tenant_id = ? AND file_id = ?")
                    .with(now, tenantId, fileId)
                    .run();
            } else {
                db.query("UPDATE material_analyses SET status = 'failed', error = ?, updated_at = ?"
                          " WHERE tenant_id = ? AND file_id = ?")
                    .with(file->ocrError.value_or("文字识别失败"), now, tenantId, fileId)
                    .run();
            }
        }
    }
    // A failed reading is tried again when the lawyer asks for a new analysis.
    if (force && file->ocrStatus == "failed") files_.requestText(tenantId, fileId);
    // Posted after the lock is released; the lambda copies tenantId and fileId, because the
    // caller's strings may be gone by the time the worker runs it.
    if (queue) workers_.post([this, tenantId, fileId] { runAnalysis(tenantId, fileId); });
}

void MaterialStore::textRead(const files::FileInfo& file) {
    {
        auto db = db_.lock();
        auto q = db.query("SELECT 1 FROM material_analyses WHERE tenant_id = ? AND file_id = ?");
        q.with(file.tenantId, file.id);
        if (!q.next()) return;  // not a material (yet); attach starts the analysis
        if (file.ocrStatus == "failed") {
            // A failed reading marks the analysis failed with the reader's error and stops there.
            db.query("UPDATE material_analyses SET status = 'failed', error = ?, updated_at = ? WHERE tenant_id = ? AND file_id = ?")
                .with(file.ocrError.value_or("文字识别失败"), storage::isoNow(), file.tenantId, file.id)
                .run();
            return;
        }
        // Set to processing before the rules run, so views and indexStatus show the work in
        // progress.
        db.query("UPDATE material_analyses SET status = 'processing', error = NULL, updated_at = ?"
                  " WHERE tenant_id = ? AND file_id = ?")
            .with(storage::isoNow(), file.tenantId, file.id)
            .run();
    }
    // Already on a background worker: the rules run here.
    runAnalysis(file.tenantId, file.id);
}

void MaterialStore::runAnalysis(const std::string& tenantId, const std::string& fileId) {
    auto file = files_.find(tenantId, fileId);
    // Returns without touching the status when the file is gone or its text isn't read.
    if (!file || file->ocrStatus != "completed") return;
    std::string title = file->filename;
    {
        auto db = db_.lock();
        // The rules see the title of the file's earliest material, or the filename when there is
        // none; the titles of later materials don't change the shared analysis.
        auto q = db.query("SELECT title FROM materials WHERE tenant_id = ? AND file_id = ? ORDER BY created_at LIMIT 1");
        q.with(tenantId, fileId);
        if (q.next()) title = q.text(0);
    }
    // The rules run with no database lock held.
    auto result = materials::analyse(title, file->text.value_or(""));
    {
        auto db = db_.lock();
        db.query("UPDATE material_analyses SET status = 'completed', error = NULL, category = ?, summary = ?,"
                  " overview = ?, updated_at = ? WHERE tenant_id = ? AND file_id = ?")
            .with(result.category, result.summary, result.overview.dump(), storage::isoNow(), tenantId, fileId)
            .run();
    }
    // Indexing happens only after the analysis is stored.
    indexFile(tenantId, fileId);
}

// Gives every material of the file its own search row with its own title and container, all in one
// transaction; nothing happens until the file's text is read.
void MaterialStore::indexFile(const std::string& tenantId, const std::string& fileId) {
    auto file = files_.find(tenantId, fileId);
    if (!file || file->ocrStatus != "completed") return;
    auto db = db_.lock();
    auto tx = db.transaction();
    std::vector<Row> rows;
    {
        auto q = db.query(std::string(kColumns) + " WHERE tenant_id = ? AND file_id = ?");
        q.with(tenantId, fileId);
        while (q.next()) {
            rows.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.optionalText(6),
                            q.integer(7) != 0, q.integer(8), q.text(9), q.text(10)});
        }
    }
    for (const auto& r : rows) {
        // material_id is not a key in the FTS5 table, so the old row is deleted first to keep
        // exactly one row per material.
        db.query("DELETE FROM material_text WHERE material_id = ? AND tenant_id = ?").with(r.id, tenantId).run();
        db.query("INSERT INTO material_text (material_id, tenant_id, container_type, container_id, title, body)"
                  " VALUES (?, ?, ?, ?, ?, ?)")
            .with(r.id, tenantId, r.containerType, r.containerId, r.title, file->text.value_or(""))
            .run();
    }
    tx.commit();
}

std::vector<MaterialHit> MaterialStore::search(const std::string& tenantId, const std::string& matterId,
                                               const std::vector<std::string>& terms, int limit) {
    std::string match;
    std::vector<std::string> shortTerms;
    for (const auto& term : terms) {
        if (term.empty()) continue;
        // Trigram matching needs at least three characters, so shorter terms, e.g. 借条 with two,
        // are searched as substrings below.
        if (characters(term) < 3) {
            shortTerms.push_back(term);
            continue;
        }
        // Each term is one quoted phrase, so no term can change the query's syntax.
        std::string quoted = "\"";
        // Embedded double quotes are doubled, so the term a"bc becomes the phrase "a""bc".
        for (char c : term) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        // Phrases are joined with OR, so a material that matches any one of them is a hit.
        match += (match.empty() ? "" : " OR ") + quoted + "\"";
    }
    std::vector<MaterialHit> hits;
    std::set<std::string> seen;
    auto db = db_.lock();
    if (!match.empty()) {
        auto q = db.query(
            "SELECT material_id, title, snippet(material_text, 5, '【', '】', '…', 24)"
            " FROM material_text WHERE material_text MATCH ? AND tenant_id = ? AND container_type = 'matter'"
            " AND container_id = ? ORDER BY bm25(material_text) LIMIT ?");
        q.with(match, tenantId, matterId, static_cast<std::int64_t>(limit));
        while (q.next()) {
            // seen keeps one hit per material, and rank is the hit's position, 0 for the first.
            if (seen.insert(q.text(0)).second) {
                hits.push_back({q.text(0), "", q.text(1), "", q.text(2), static_cast<double>(hits.size())});
            }
        }
    }
    for (const auto& term : shortTerms) {
        auto q = db.query(
            "SELECT material_id, title, substr(body, max(1, instr(body, ?) - 30), 80) FROM material_text"
            " WHERE tenant_id = ? AND container_type = 'matter' AND container_id = ? AND (instr(body, ?) > 0 OR"
            " instr(title, ?) > 0) LIMIT ?");
        q.with(term, tenantId, matterId, term, term, static_cast<std::int64_t>(limit));
        // Short-term hits fill only the room the phrase hits left, up to limit, and rank after
        // them.
        while (q.next() && static_cast<int>(hits.size()) < limit) {
            if (seen.insert(q.text(0)).second) hits.push_back({q.text(0), "", q.text(1), "", q.text(2), static_cast<double>(hits.size())});
        }
    }
    for (auto& hit : hits) {
        // fileId and category are filled in from the materials row afterwards; a hit whose row is
        // gone keeps them empty.
        if (auto r = row(tenantId, hit.materialId)) {
            hit.fileId = r->fileId;
            hit.category = category(*r);
        }
    }
    // At most limit hits are returned.
    if (static_cast<int>(hits.size()) > limit) hits.resize(static_cast<std::size_t>(limit));
    return hits;
}

// The effective category: the user's override when set, else the analysis result, else an empty
// string.
std::string MaterialStore::category(const Row& r) {
    if (r.categoryOverride) return *r.categoryOverride;
    auto db = db_.lock();
    auto q = db.query("SELECT category FROM material_analyses WHERE tenant_id = ? AND file_id = ?");
    q.with(r.tenantId, r.fileId);
    return q.next() && !q.isNull(0) ? q.text(0) : std::string();
}

// Every material of the file, oldest first, each with its effective category.
std::vector<Filing> MaterialStore::filings(const std::string& tenantId, const std::string& fileId) {
    std::vector<Row> rows;
    {
        auto db = db_.lock();
        auto q = db.query(std::string(kColumns) + " WHERE tenant_id = ? AND file_id = ? ORDER BY created_at");
        q.with(tenantId, fileId);
        while (q.next()) {
            rows.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.optionalText(6),
                            q.integer(7) != 0, q.integer(8), q.text(9), q.text(10)});
        }
    }
    std::vector<Filing> out;
    for (const auto& r : rows) out.push_back({r.id, r.containerType, r.containerId, r.title, category(r)});
    return out;
}

// Answers nothing when the material is missing or its text isn't read; a completed reading may
// still carry no text.
std::optional<std::string> MaterialStore::text(const std::string& tenantId, const std::string& materialId) {
    auto r = row(tenantId, materialId);
    if (!r) return std::nullopt;
    auto file = files_.find(tenantId, r->fileId);
    if (!file || file->ocrStatus != "completed") return std::nullopt;
    return file->text;
}

// Answers the text only when the material sits in the given container, so a caller limited to one
// container can't read a material from another by its id.
std::optional<std::string> MaterialStore::containerText(const std::string& tenantId, const Container& container,
                                                       const std::string& materialId) {
    auto r = row(tenantId, materialId);
    if (!r || r->containerType != container.type || r->containerId != container.id) return std::nullopt;
    return text(tenantId, materialId);
}

// Registers this file's migrations under the name materials.
storage::Schema schema() { return {"materials", kMigrations}; }

}  // namespace tavio::materials
