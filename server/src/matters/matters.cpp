/*
 * Stores a tenant's matters and serves them. Writes (create, update, remove, restore) validate the
 * body with BodyReader, change the matters row under the database lock in a transaction, rebuild
 * the matter's search rows with indexMatter and, where they answer a matter, read it back with
 * record before committing. Lists match the filter once into ordered keys held in ListCache per
 * store generation, then read only the page's rows and write them as JSON text; search reuses the
 * first page. Removal is a soft delete with deleted_at, which every read and the search index
 * leave out.
 */
#include "matters/matters.hpp"

#include <iterator>
#include <set>
#include <variant>

#include "api/api_error.hpp"
#include "api/json_text.hpp"
#include "api/validation.hpp"
#include "matters/codes.hpp"
#include "matters/fields.hpp"
#include "matters/text_search.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::matters {

using api::ApiError;
using nlohmann::json;

namespace {
// Column order is fixed: writeMatter reads columns 0 to 14 by position, with the first ten
// matching kTextMembers, so a reordering here must be made there too.
constexpr const char* kColumns =
    "m.id, m.title, m.case_type, m.role, m.status, m.cause_code, m.case_no, m.court, m.our_party, m.counterparty,"
    " m.small_claims, m.foreign_related, m.version, m.created_at, m.updated_at";

json nullable(const storage::Query& q, int column) {
    return q.isNull(column) ? json(nullptr) : json(q.text(column));
}

// A matter's record as JSON text: the list writes its page of them straight into its answer.
void writeMatter(api::JsonText& out, const storage::Query& q) {
    // The member names of the first ten columns, in column order; null columns are written as JSON
    // null.
    static constexpr const char* kTextMembers[] = {"id",        "title",  "caseType", "role",     "status",
                                                   "causeCode", "caseNo", "court",    "ourParty", "counterparty"};
    out.open('{');
    for (int column = 0; column < 10; ++column) {
        out.key(kTextMembers[column]);
        if (q.isNull(column)) out.null();
        else out.text(q.textView(column));
    }
    // The two flags are stored as integers and answered as booleans.
    out.key("smallClaims").boolean(q.integer(10) != 0);
    out.key("foreignRelated").boolean(q.integer(11) != 0);
    out.key("version").number(q.integer(12));
    out.key("createdAt").text(q.textView(13));
    out.key("updatedAt").text(q.textView(14));
    out.close();
}

// A single matter goes through the same writer as list rows and is parsed back, so both carry the
// same members.
json matterJson(const storage::Query& q) {
    api::JsonText out;
    writeMatter(out, q);
    return json::parse(out.take());
}

constexpr api::Field kTitle{"title", "案件名称"};
constexpr api::Field kCaseType{"caseType", "案件类型"};
constexpr api::Field kRole{"role", "诉讼地位"};
constexpr api::Field kStatus{"status", "案件状态"};
constexpr api::Field kCause{"causeCode", "案由"};
constexpr api::Field kSmallClaims{"smallClaims", "小额诉讼"};
constexpr api::Field kForeignRelated{"foreignRelated", "涉外"};
constexpr api::TextRule kTitleRule{.minLength = 1, .maxLength = 200};

// Free-text members and their longest lengths.
struct TextMember {
    api::Field field;
    const char* column;
    std::size_t maxLength;
};
// Member order matters: create binds texts[0] to texts[3] to case_no, court, our_party and
// counterparty by position.
constexpr TextMember kTexts[] = {{{"caseNo", "案号"}, "case_no", 100},
                                 {{"court", "法院"}, "court", 100},
                                 {{"ourParty", "我方当事人"}, "our_party", 200},
                                 {{"counterparty", "对方当事人"}, "counterparty", 200}};

using Bound = std::variant<std::string, std::int64_t>;

// Binds parameters 1, 2, 3... in vector order, so values must be pushed in the order their "?"
// placeholders appear in the statement.
void bindAll(storage::Query& q, const std::vector<Bound>& values) {
    int index = 0;
    for (const auto& v : values) std::visit([&](const auto& x) { q.bind(++index, x); }, v);
}

// The WHERE clause of a tenant's live matters passing the filter.
std::string whereClause(const std::string& tenantId, const MatterFilter& filter, std::vector<Bound>& values) {
    // Each group of terms adds its own AND condition below, so a matter must satisfy every term to
    // be listed.
    auto terms = searchTerms(filter.keyword);
    // With an indexed term the matches lead: each is looked up by key and kept if it is the
    // tenant's and live ("+" keeps the tenant's index from leading, which would test every
    // matter of the tenant against the matches instead).
    bool matchesLead = !terms.indexed.empty() || !terms.pairs.empty();
    std::string where = matchesLead ? " WHERE +m.tenant_id = ? AND +m.deleted_at IS NULL"
                                    : " WHERE m.tenant_id = ? AND m.deleted_at IS NULL";
    // The tenant is always the first bound value, matching the first placeholder.
    values.emplace_back(tenantId);
    if (filter.status) where += " AND m.status = ?", values.emplace_back(*filter.status);
    if (filter.caseType) where += " AND m.case_type = ?", values.emplace_back(*filter.caseType);
    if (filter.role) where += " AND m.role = ?", values.emplace_back(*filter.role);
    for (const auto& phrase : terms.indexed) {
        where += " AND m.seq IN (SELECT rowid FROM matter_search WHERE matter_search MATCH ?)";
        values.emplace_back(phrase);
    }
    for (const auto& pair : terms.pairs) {
        where += " AND m.seq IN (SELECT seq FROM matter_pairs WHERE pair = lower(?))";
        values.emplace_back(pair);
    }
    for (const auto& pattern : terms.short_) {
        where +=
            " AND (m.title LIKE ? ESCAPE '\\' OR m.case_no LIKE ? ESCAPE '\\' OR m.court LIKE ? ESCAPE '\\'"
            " OR m.our_party LIKE ? ESCAPE '\\' OR m.counterparty LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM"
            " parties p WHERE p.container_kind = 'matter' AND p.container_id = m.id AND p.deleted_at IS NULL"
            " AND p.name LIKE ? ESCAPE '\\'))";
        // One term fills six placeholders: five matter columns and the name of any live party of
        // the matter.
        for (int i = 0; i < 6; ++i) values.emplace_back(pattern);
    }
    return where;
}
}  // namespace

// Rebuilds one matter's search rows, keyed by its seq: the full-text row holds title, case number,
// court and a "parties" text made of our party, the counterparty and every live party name joined
// by spaces, and matter_pairs holds each two-character piece of those texts. An unknown id changes
// nothing; a deleted matter loses its rows and gains none, which is how removal hides it from
// search.
void indexMatter(storage::Connection& db, const std::string& matterId) {
    std::int64_t seq = 0;
    std::string title, caseNo, court, sides;
    bool live = false;
    {
        auto q = db.query(
            "SELECT seq, title, COALESCE(case_no, ''), COALESCE(court, ''), COALESCE(our_party, '') || ' ' ||"
            " COALESCE(counterparty, ''), deleted_at IS NULL FROM matters WHERE id = ?");
        q.with(matterId);
        if (!q.next()) return;
        seq = q.integer(0), title = q.text(1), caseNo = q.text(2), court = q.text(3), sides = q.text(4);
        live = q.integer(5) != 0;
    }
    {
        auto q = db.query(
            "SELECT name FROM parties WHERE container_kind = 'matter' AND container_id = ? AND deleted_at IS NULL");
        q.with(matterId);
        while (q.next()) sides += " " + q.text(0);
    }
    // Deleting before inserting lets the rebuild run after any change without leaving stale or
    // doubled rows.
    db.query("DELETE FROM matter_search WHERE rowid = ?").with(seq).run();
    db.query("DELETE FROM matter_pairs WHERE seq = ?").with(seq).run();
    if (live) {
        db.query("INSERT INTO matter_search (rowid, title, case_no, court, parties) VALUES (?, ?, ?, ?, ?)")
            .with(seq, title, caseNo, court, sides)
            .run();
        // The pieces across the spaces joining the sides are never looked up: terms hold no space.
        for (const auto* text : {&title, &caseNo, &court, &sides}) {
            // The recursive query counts positions 1 to length - 1 and takes the lowercased two
            // characters at each: "ABCD" yields "ab", "bc" and "cd". Text shorter than two
            // characters adds nothing, and INSERT OR IGNORE drops a pair repeated within the
            // matter.
            db.query(
                  "INSERT OR IGNORE INTO matter_pairs (pair, seq) WITH RECURSIVE pieces(at) AS"
                  " (SELECT 1 UNION ALL SELECT at + 1 FROM pieces WHERE at < length(?2) - 1)"
                  " SELECT substr(lower(?2), at, 2), ?1 FROM pieces WHERE length(?2) >= 2")
                .with(seq, *text)
                .run();
        }
    }
    mergeIndex(db, TextIndex::Matters);
}

// An absent code passes; a given code is refused when the case type has no cause dictionary or the
// code is not an entry of that type's dictionary. Problems are collected on the reader, not thrown
// here.
void Matters::checkCause(api::BodyReader& reader, const std::string& caseType, const std::optional<std::string>& code) {
    if (!code) return;
    if (!causes_.supports(caseType)) {
        reader.problem(kCause.name, "该案件类型没有案由字典，「案由」须留空");
    } else if (!causes_.entry(caseType, *code)) {
        reader.problem(kCause.name, "「案由」不在案由字典中");
    }
}

// Reads on a read connection; the 404 covers another tenant, an unknown id and a deleted matter
// alike.
json Matters::record(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.read();
    auto q = db.query(std::string("SELECT ") + kColumns +
                       " FROM matters m WHERE m.id = ? AND m.tenant_id = ? AND m.deleted_at IS NULL");
    q.with(matterId, tenantId);
    if (!q.next()) throw ApiError::notFound("案件不存在");
    return matterJson(q);
}

json Matters::create(const api::Membership& tenant, const api::Principal& user, const json& body) {
    api::BodyReader reader(body);
    // Every member is read before finish so all problems of the body are gathered together; the
    // cause and the four texts use clearableText, so blank or null text is stored as NULL.
    auto title = reader.text(kTitle, kTitleRule);
    auto caseType = reader.choice(kCaseType, kCaseTypes);
    auto role = reader.choice(kRole, kRoles);
    auto cause = clearableText(reader, body, kCause, 50);
    auto smallClaims = reader.boolean(kSmallClaims, false);
    auto foreignRelated = reader.boolean(kForeignRelated, false);
    Change texts[std::size(kTexts)];
    for (std::size_t i = 0; i < std::size(kTexts); ++i) texts[i] = clearableText(reader, body, kTexts[i].field, kTexts[i].maxLength);
    // The cause is checked only when the case type itself was accepted.
    if (caseType) checkCause(reader, *caseType, cause.value);
    reader.finish();

    std::string id = storage::newId();
    std::string now = storage::isoNow();
    auto db = db_.lock();
    auto tx = db.transaction();
    db.query(
           "INSERT INTO matters (id, tenant_id, title, case_type, role, cause_code, case_no, court, our_party,"
           " counterparty, small_claims, foreign_related, created_by, created_at, updated_at)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(id, tenant.tenantId, *title, *caseType, *role, cause.value, texts[0].value, texts[1].value,
              texts[2].value, texts[3].value, smallClaims.value_or(false), foreignRelated.value_or(false), user.userId,
              now, now)
        .run();
    // Indexing and reading back happen before commit, so the answer shows the row as stored,
    // including the values the insert leaves to the store.
    indexMatter(db, id);
    auto matter = record(tenant.tenantId, id);
    tx.commit();
    return {{"matter", matter}};
}

// The total counts every match, and the page takes its slice of the cached keys: with 45 matches,
// an offset of 40 and a page size of 20, positions 40 to 44 are read and total stays 45. An offset
// past the end gives an empty records array.
std::string Matters::listPage(const std::string& tenantId, const MatterFilter& filter, const api::Page& page) {
    auto db = db_.read();
    auto keys = listKeys(db, tenantId, filter);
    auto total = static_cast<std::int64_t>(keys->size());
    json pageKeys = json::array();
    for (auto at = page.offset(); at < total && at < page.offset() + page.pageSize; ++at) {
        pageKeys.push_back((*keys)[static_cast<std::size_t>(at)]);
    }
    api::JsonText out;
    out.open('{').key("current").number(page.current).key("pageSize").number(page.pageSize);
    out.key("total").number(total).key("records").open('[');
    if (!pageKeys.empty()) {
        // The page's rows in one statement, in the order of their keys.
        auto q = db.query(std::string("SELECT ") + kColumns +
                           " FROM json_each(?) k CROSS JOIN matters m ON m.seq = k.value ORDER BY k.key");
        q.with(pageKeys.dump());
        while (q.next()) writeMatter(out, q);
    }
    // Closes the records array, then the outer object.
    out.close().close();
    return out.take();
}

// The cache key joins the tenant, status, case type, role and keyword with the \x1f separator,
// absent filters as empty text: tenant "t1" filtering only status "active" with keyword "abc"
// gives "t1\x1factive\x1f\x1f\x1fabc". Without a generation from the connection nothing is looked
// up or kept.
ListCache::Keys Matters::listKeys(storage::Connection& db, const std::string& tenantId, const MatterFilter& filter) {
    // The search text is matched once per state of the store: every match in list order gives
    // the total and any page of it.
    auto generation = db.generation();
    std::string list = tenantId;
    for (const auto* part : {&filter.status, &filter.caseType, &filter.role}) list += "\x1f" + part->value_or("");
    list += "\x1f" + filter.keyword;
    if (generation) {
        if (auto kept = lists_.find(list, *generation)) return kept;
    }
    std::vector<Bound> values;
    auto q = db.query("SELECT m.seq FROM matters m" + whereClause(tenantId, filter, values) +
                       " ORDER BY m.updated_at DESC, m.seq DESC");
    bindAll(q, values);
    auto keys = std::make_shared<std::vector<std::int64_t>>();
    while (q.next()) keys->push_back(q.integer(0));
    // Keys are kept only if the store's generation still equals the one the read began at, so a
    // list read across a change is never filed under the older generation.
    if (generation && *generation == db_.generation()) lists_.keep(list, *generation, keys);
    return keys;
}

// Proceedings come in sequence order with insertion order breaking ties, the same order
// proceedingsOf uses.
json Matters::detail(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.read();
    json matter = record(tenantId, matterId);
    json proceedings = json::array();
    auto q = db.query(
        "SELECT id, sequence, stage, case_number, court_name, created_at FROM matter_proceedings WHERE matter_id = ?"
        " ORDER BY sequence, rowid");
    q.with(matterId);
    while (q.next()) {
        proceedings.push_back({{"id", q.text(0)},
                               {"sequence", q.integer(1)},
                               {"stage", q.text(2)},
                               {"caseNumber", nullable(q, 3)},
                               {"courtName", nullable(q, 4)},
                               {"createdAt", q.text(5)}});
    }
    return {{"matter", matter}, {"proceedings", proceedings}};
}

// The lock is held from reading the current row to the write. Every member is optional: absent
// members keep their stored values, and the version, when sent, must equal the stored one.
json Matters::update(const std::string& tenantId, const std::string& matterId, const json& body) {
    auto db = db_.lock();
    json current = record(tenantId, matterId);

    api::BodyReader reader(body);
    auto version = reader.integer(api::kVersionField, 1, INT64_MAX, false);
    auto title = reader.text(kTitle, kTitleRule, false);
    auto role = reader.choice(kRole, kRoles, false);
    auto status = reader.choice(kStatus, kStatuses, false);
    auto cause = clearableText(reader, body, kCause, 50);
    auto smallClaims = reader.boolean(kSmallClaims, false);
    auto foreignRelated = reader.boolean(kForeignRelated, false);
    // A title sent as null is refused as required, since the title cannot be cleared.
    if (auto it = body.find(kTitle.name); it != body.end() && it->is_null()) {
        reader.problem(kTitle.name, api::says::required(kTitle.label));
    }
    Change texts[std::size(kTexts)];
    for (std::size_t i = 0; i < std::size(kTexts); ++i) texts[i] = clearableText(reader, body, kTexts[i].field, kTexts[i].maxLength);
    // The cause is checked against the stored case type, which this update never changes.
    if (cause.given) checkCause(reader, current["caseType"].get<std::string>(), cause.value);
    reader.finish();

    // A stale version is refused before anything is written.
    if (version && *version != current["version"].get<std::int64_t>()) throw ApiError::staleVersion();

    std::string sets;
    std::vector<Bound> values;
    // Each set appends ", column = ?" and its value together, keeping values in placeholder order.
    auto set = [&](const char* column, Bound value) {
        sets += std::string(", ") + column + " = ?";
        values.push_back(std::move(value));
    };
    std::vector<std::string> cleared;
    if (title) set("title", *title);
    if (role) set("role", *role);
    if (status) set("status", *status);
    // Flags are stored as 0 or 1.
    if (smallClaims) set("small_claims", std::int64_t{*smallClaims});
    if (foreignRelated) set("foreign_related", std::int64_t{*foreignRelated});
    auto setClearable = [&](const char* column, const Change& change) {
        if (!change.given) return;
        if (change.value) set(column, *change.value);
        else sets += std::string(", ") + column + " = NULL";
    };
    setClearable("cause_code", cause);
    for (std::size_t i = 0; i < std::size(kTexts); ++i) setClearable(kTexts[i].column, texts[i]);

    auto tx = db.transaction();
    // The last three values fill updated_at, id and version, the placeholders after the SET list.
    values.emplace_back(storage::isoNow());
    values.emplace_back(matterId);
    values.emplace_back(current["version"].get<std::int64_t>());
    // The version always rises by one, even when the body changes nothing; matching on the version
    // read earlier refuses the write if the row changed or was deleted in between.
    auto q = db.query("UPDATE matters SET version = version + 1" + sets +
                       ", updated_at = ? WHERE id = ? AND version = ? AND deleted_at IS NULL");
    bindAll(q, values);
    q.run();
    if (db.changes() == 0) throw ApiError::staleVersion();
    indexMatter(db, matterId);
    auto matter = record(tenantId, matterId);
    tx.commit();
    return {{"matter", matter}};
}

// Removes a batch as a soft delete in one transaction. Repeated ids count once, and the answer
// lists the distinct ids in sorted order: ids ["b", "a", "b"] answer deleted 2 with ids ["a",
// "b"].
json Matters::remove(const std::string& tenantId, const api::Principal& user, const std::vector<std::string>& ids) {
    auto db = db_.lock();
    auto tx = db.transaction();
    std::set<std::string> seen;
    std::string now = storage::isoNow();
    for (const auto& id : ids) {
        if (!seen.insert(id).second) continue;
        db.query(
               "UPDATE matters SET deleted_at = ?, deleted_by = ?, version = version + 1"
               " WHERE id = ? AND tenant_id = ? AND deleted_at IS NULL")
            .with(now, user.userId, id, tenantId)
            .run();
        // One unknown id voids the whole batch: the transaction rolls back.
        if (db.changes() == 0) throw ApiError::notFound("案件不存在").withField(id);
        // Rebuilding the index of a deleted matter drops its search rows.
        indexMatter(db, id);
    }
    tx.commit();
    return {{"deleted", seen.size()}, {"ids", json(std::vector<std::string>(seen.begin(), seen.end()))}};
}

// The tenant's recycle-bin entries for matters, most recently deleted first, at most limit of
// them.
json Matters::deleted(const std::string& tenantId, int limit) {
    auto db = db_.lock();
    auto q = db.query(
        "SELECT id, title, deleted_at FROM matters WHERE tenant_id = ? AND deleted_at IS NOT NULL"
        " ORDER BY deleted_at DESC, seq DESC LIMIT ?");
    q.with(tenantId, limit);
    json entries = json::array();
    while (q.next()) {
        entries.push_back({{"type", "matter"}, {"id", q.text(0)}, {"title", q.text(1)}, {"deletedAt", q.text(2)}});
    }
    return entries;
}

// Only a deleted matter of the tenant is restored; updated_at moves so it returns near the top of
// the list, and reindexing makes it findable again.
void Matters::restore(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    auto tx = db.transaction();
    db.query(
           "UPDATE matters SET deleted_at = NULL, deleted_by = NULL, version = version + 1, updated_at = ?"
           " WHERE id = ? AND tenant_id = ? AND deleted_at IS NOT NULL")
        .with(storage::isoNow(), matterId, tenantId)
        .run();
    if (db.changes() == 0) throw ApiError::notFound("回收站里没有这个案件");
    indexMatter(db, matterId);
    tx.commit();
}

// Runs the list's first page with the text as keyword and the limit as page size, then keeps seven
// members of each record.
json Matters::search(const std::string& tenantId, const std::string& text, int limit) {
    MatterFilter filter{.keyword = text};
    auto page = json::parse(listPage(tenantId, filter, {.current = 1, .pageSize = limit}));
    json records = json::array();
    for (const auto& m : page["records"]) {
        records.push_back({{"id", m["id"]},
                           {"title", m["title"]},
                           {"caseNo", m["caseNo"]},
                           {"court", m["court"]},
                           {"caseType", m["caseType"]},
                           {"role", m["role"]},
                           {"status", m["status"]}});
    }
    return records;
}

}  // namespace tavio::matters
