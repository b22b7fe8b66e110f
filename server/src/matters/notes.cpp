/*
 * Serves a container's quick notes, always scoped by tenant, container kind and container id. Each
 * method takes the database lock and confirms the container through containers_.require before
 * touching notes. Writes run in a transaction, then re-read the row through record, which answers
 * 404 for a note outside that scope. Update checks the client's version and also conditions the
 * UPDATE on the version it read, so a concurrent write turns into a stale-version error.
 */
#include "matters/notes.hpp"

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::matters {

using api::ApiError;
using nlohmann::json;

namespace {
// The column order must match the indexes noteJson reads, 0 to 6.
constexpr const char* kColumns = "id, text, pinned, source_ref, version, created_at, updated_at";

// sourceRef is stored as JSON text and parsed back. A NULL column becomes JSON null.
json noteJson(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"text", q.text(1)},
            {"pinned", q.integer(2) != 0},
            {"sourceRef", q.isNull(3) ? json(nullptr) : json::parse(q.text(3))},
            {"version", q.integer(4)},
            {"createdAt", q.text(5)},
            {"updatedAt", q.text(6)}};
}

constexpr api::Field kText{"text", "便签内容"};
constexpr api::TextRule kTextRule{.minLength = 1, .maxLength = 10000, .multiline = true};
constexpr api::Field kSourceRef{"sourceRef", "出处"};

// Where a note came from, kept as sent once its kind is known.
std::optional<std::string> readSourceRef(api::BodyReader& reader, const json& body) {
    // When reader.object reports false, no source reference is stored.
    bool known = reader.object(kSourceRef, [](api::BodyReader& ref) {
        ref.choice({"kind", "出处类型"}, {"chat", "material", "document", "overview"});
    });
    if (!known) return std::nullopt;
    // The whole object as sent is serialised, so keys besides kind, such as an id, are kept.
    std::string text = body[kSourceRef.name].dump();
    // The limit applies to the serialised text. A 4001-character dump records a problem and stores
    // nothing.
    if (text.size() > 4000) {
        reader.problem(kSourceRef.name, api::says::tooLong(kSourceRef.label, 4000));
        return std::nullopt;
    }
    return text;
}
}  // namespace

// Matching on tenant, kind and container as well as id means a note of another container answers
// 404 even though its id exists.
json Notes::record(const ContainerRef& c, const std::string& noteId) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kColumns +
                       " FROM notes WHERE id = ? AND tenant_id = ? AND container_kind = ? AND container_id = ?");
    q.with(noteId, c.tenantId, c.kind, c.id);
    if (!q.next()) throw ApiError::notFound("便签不存在");
    return noteJson(q);
}

json Notes::list(const ContainerRef& c, const api::Page& page) {
    auto db = db_.lock();
    // Requiring the container first makes an unknown container fail, rather than return an empty
    // page.
    containers_.require(c);
    std::int64_t total = 0;
    {
        auto q = db.query("SELECT COUNT(*) FROM notes WHERE tenant_id = ? AND container_kind = ? AND container_id = ?");
        q.with(c.tenantId, c.kind, c.id);
        if (q.next()) total = q.integer(0);
    }
    // Pinned notes come first, then the newest. seq breaks ties between notes created in the same
    // timestamp.
    auto q = db.query(std::string("SELECT ") + kColumns +
                       " FROM notes WHERE tenant_id = ? AND container_kind = ? AND container_id = ?"
                       " ORDER BY pinned DESC, created_at DESC, seq DESC LIMIT ? OFFSET ?");
    q.with(c.tenantId, c.kind, c.id, page.pageSize, page.offset());
    json records = json::array();
    while (q.next()) records.push_back(noteJson(q));
    return storage::pageBody(page, std::move(records), total);
}

json Notes::create(const ContainerRef& c, const api::Principal& user, const json& body) {
    api::BodyReader reader(body);
    // Text is required on create. pinned is optional and falls back to false at the insert.
    auto text = reader.text(kText, kTextRule);
    auto pinned = reader.boolean({"pinned", "置顶"}, false);
    auto sourceRef = readSourceRef(reader, body);
    // finish comes after readSourceRef, so problems recorded there are handled with the rest.
    reader.finish();
    auto db = db_.lock();
    containers_.require(c);
    // The insert, the container's change mark and the re-read share one transaction, so none is
    // committed alone.
    auto tx = db.transaction();
    std::string id = storage::newId(), now = storage::isoNow();
    db.query(
           "INSERT INTO notes (id, tenant_id, container_kind, container_id, text, pinned, source_ref, created_by,"
           " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(id, c.tenantId, c.kind, c.id, *text, pinned.value_or(false), sourceRef, user.userId, now, now)
        .run();
    // Marks the container as changed on this connection, inside the same transaction.
    containers_.changed(db, c);
    auto note = record(c, id);
    tx.commit();
    return note;
}

json Notes::update(const ContainerRef& c, const std::string& noteId, const json& body) {
    api::BodyReader reader(body);
    // On update, an omitted text keeps the stored one. An explicit null is rejected as a missing
    // value rather than treated as "keep".
    auto text = reader.text(kText, kTextRule, false);
    if (auto it = body.find(kText.name); it != body.end() && it->is_null()) {
        reader.problem(kText.name, api::says::required(kText.label));
    }
    auto pinned = reader.boolean({"pinned", "置顶"}, false);
    // The version is optional. Without it, the client's check is skipped, but the UPDATE below
    // still guards on the version just read.
    auto version = reader.integer(api::kVersionField, 1, INT64_MAX, false);
    reader.finish();
    auto db = db_.lock();
    containers_.require(c);
    json current = record(c, noteId);
    auto stored = current["version"].get<std::int64_t>();
    if (version && *version != stored) throw ApiError::staleVersion();
    auto tx = db.transaction();
    // WHERE version = stored: if another write bumped the version after record read it, no row
    // changes, and that is reported as stale.
    db.query("UPDATE notes SET text = ?, pinned = ?, version = version + 1, updated_at = ? WHERE id = ? AND version = ?")
        .with(text.value_or(current["text"].get<std::string>()), pinned.value_or(current["pinned"].get<bool>()),
              storage::isoNow(), noteId, stored)
        .run();
    if (db.changes() == 0) throw ApiError::staleVersion();
    auto note = record(c, noteId);
    tx.commit();
    return note;
}

void Notes::remove(const ContainerRef& c, const std::string& noteId) {
    auto db = db_.lock();
    containers_.require(c);
    // Called only for its 404 when the note is outside this container. The delete then goes by id
    // alone.
    record(c, noteId);
    db.query("DELETE FROM notes WHERE id = ?").with(noteId).run();
}

}  // namespace tavio::matters
