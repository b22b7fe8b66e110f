/*
 * Stores and edits the parties of a container in the `parties` table and keeps the `party_search`
 * full-text index in step with each row. Each write first validates the body (readParty or a
 * BodyReader) before taking the database lock. It then checks the container with
 * `containers_.require` and changes rows inside a transaction. Before committing it refreshes the
 * index through `index`, reports the change with `containers_.changed`, and reads the row back.
 * The `version` column acts as an optimistic lock. Removal only sets `deleted_at`, which is what
 * lets `deleted` list removed parties and `restore` bring them back. `extract` runs
 * `partiesInText` over material texts and returns candidates without storing anything.
 */
#include "matters/parties.hpp"

#include <algorithm>
#include <regex>
#include <set>

#include "api/api_error.hpp"
#include "api/validation.hpp"
#include "matters/codes.hpp"
#include "matters/fields.hpp"
#include "matters/text_search.hpp"
#include "matters/wide_text.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::matters {

using api::ApiError;
using nlohmann::json;

namespace {
// The column order here is the order `partyJson` reads by index (0 is id, 11 is updated_at), so
// adding or moving a column means changing both.
constexpr const char* kColumns =
    "id, name, role, side, entity_type, service_address, agents, details, source_refs, version, created_at, updated_at";

// The JSON-valued columns (service_address, agents, source_refs) are parsed back into JSON. A NULL
// address or NULL details becomes JSON null, so the client sees an explicit null rather than a
// missing key.
json partyJson(const storage::Query& q) {
    return {{"id", q.text(0)},
            {"name", q.text(1)},
            {"role", q.text(2)},
            {"side", q.text(3)},
            {"entityType", q.text(4)},
            {"serviceAddress", q.isNull(5) ? json(nullptr) : json::parse(q.text(5))},
            {"agents", json::parse(q.text(6))},
            {"details", q.isNull(7) ? json(nullptr) : json(q.text(7))},
            {"sourceRefs", json::parse(q.text(8))},
            {"version", q.integer(9)},
            {"createdAt", q.text(10)},
            {"updatedAt", q.text(11)}};
}

// The members of a party body that are present, checked; `creating` requires the name.
struct PartyInput {
    // An empty optional means the member was not sent; `update` then keeps the stored value, and
    // `create` falls back to its defaults.
    std::optional<std::string> name, role, side, entityType;
    std::optional<json> serviceAddress;  // null clears
    std::optional<json> agents, sourceRefs;
    // Both whether details was sent (`given`) and its new value are kept, so that sending null can
    // clear the stored text.
    Change details;
    std::optional<std::int64_t> version;
};

constexpr api::Field kName{"name", "当事人名称"};
constexpr api::Field kServiceAddress{"serviceAddress", "送达地址"};
constexpr api::Field kAgents{"agents", "代理人"};
constexpr api::Field kSourceRefs{"sourceRefs", "出处"};

// The service address as stored: the address, and the phone when one was given.
json readServiceAddress(api::BodyReader& in) {
    // The address is required and must be 1 to 300 characters. An empty phone is left out, so the
    // stored object holds `phone` only when a number was given.
    auto address = in.text({"address", "送达地址"}, {.minLength = 1, .maxLength = 300});
    auto phone = in.optionalText({"phone", "联系电话"}, {.maxLength = 50});
    json value = {{"address", address.value_or("")}};
    if (phone && !phone->empty()) value["phone"] = *phone;
    return value;
}

json readAgent(api::BodyReader& in) {
    auto name = in.text({"name", "代理人姓名"}, {.minLength = 1, .maxLength = 100});
    // The agent kind is optional and defaults to "lawyer" when omitted.
    auto kind = in.choice({"kind", "代理人类型"}, kAgentKinds, false);
    auto firm = in.optionalText({"firm", "所在单位"}, {.maxLength = 200});
    json agent = {{"name", name.value_or("")}, {"kind", kind.value_or("lawyer")}};
    if (firm && !firm->empty()) agent["firm"] = *firm;
    return agent;
}

// When `creating` is false, the name is optional. An explicit null name is still reported as a
// missing required field, because a party's name can be changed but never cleared.
PartyInput readParty(const json& body, bool creating) {
    api::BodyReader reader(body);
    PartyInput in;
    in.name = reader.text(kName, {.minLength = 1, .maxLength = 200}, creating);
    if (auto it = body.find(kName.name); !creating && it != body.end() && it->is_null()) {
        reader.problem(kName.name, api::says::required(kName.label));
    }
    in.role = reader.choice({"role", "当事人角色"}, kPartyRoles, false);
    in.side = reader.choice({"side", "立场"}, kSides, false);
    in.entityType = reader.choice({"entityType", "主体类型"}, kEntityTypes, false);
    in.details = clearableText(reader, body, {"details", "详细信息"}, 4000, true);
    // The version is checked only when it is sent. Without it, `update` writes over whatever
    // version is current.
    in.version = reader.integer(api::kVersionField, 1, INT64_MAX, false);

    // An explicit null address is kept as JSON null, which tells `update` to clear the address. An
    // absent member leaves `serviceAddress` empty, meaning no change.
    if (auto it = body.find(kServiceAddress.name); it != body.end() && it->is_null()) {
        in.serviceAddress = json(nullptr);
    } else {
        json address;
        if (reader.object(kServiceAddress, [&](api::BodyReader& inner) { address = readServiceAddress(inner); })) {
            in.serviceAddress = address;
        }
    }
    json agents = json::array();
    // The list may hold 0 to 20 agents, and it replaces the stored agents only when the member is
    // present.
    if (reader.objectList(kAgents, 0, 20, [&](api::BodyReader& inner, std::size_t) { agents.push_back(readAgent(inner)); })) {
        in.agents = agents;
    }
    // Source references are stored as sent, without checking their items. They are only limited to
    // being an array of at most 50 entries that serialises to at most 20000 characters. A null
    // value is treated as absent.
    if (auto it = body.find(kSourceRefs.name); it != body.end() && !it->is_null()) {
        if (!it->is_array()) reader.problem(kSourceRefs.name, api::says::notList(kSourceRefs.label));
        else if (it->size() > 50) reader.problem(kSourceRefs.name, api::says::itemCount(kSourceRefs.label, 0, 50));
        else if (it->dump().size() > 20000) reader.problem(kSourceRefs.name, api::says::tooLong(kSourceRefs.label, 20000));
        else in.sourceRefs = *it;
    }
    // Every member is read before `finish`, so problems in different fields are collected together
    // rather than one at a time.
    reader.finish();
    return in;
}
}  // namespace

// The lookup is scoped to the tenant, the container and live rows. Callers therefore also use it
// as an existence check, since it throws notFound for a deleted party or one in another container.
json Parties::record(const ContainerRef& c, const std::string& partyId) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kColumns +
                       " FROM parties WHERE id = ? AND tenant_id = ? AND container_kind = ? AND container_id = ?"
                       " AND deleted_at IS NULL");
    q.with(partyId, c.tenantId, c.kind, c.id);
    if (!q.next()) throw ApiError::notFound("当事人不存在");
    return partyJson(q);
}

// `seq` breaks ties between equal positions, so the order stays stable.
json Parties::all(const ContainerRef& c) {
    auto db = db_.lock();
    auto q = db.query(std::string("SELECT ") + kColumns +
                       " FROM parties WHERE tenant_id = ? AND container_kind = ? AND container_id = ?"
                       " AND deleted_at IS NULL ORDER BY position, seq");
    q.with(c.tenantId, c.kind, c.id);
    json list = json::array();
    while (q.next()) list.push_back(partyJson(q));
    return list;
}

// A party's index entry uses its `seq` as rowid. The old entry is always deleted and re-added only
// while the row is live. One call therefore handles creation, rename, removal and restore alike.
// An unknown id is silently ignored.
void Parties::index(const std::string& partyId) {
    auto db = db_.lock();
    std::int64_t seq = 0;
    std::string name;
    bool live = false;
    {
        auto q = db.query("SELECT seq, name, deleted_at IS NULL FROM parties WHERE id = ?");
        q.with(partyId);
        if (!q.next()) return;
        seq = q.integer(0), name = q.text(1), live = q.integer(2) != 0;
    }
    db.query("DELETE FROM party_search WHERE rowid = ?").with(seq).run();
    if (live) db.query("INSERT INTO party_search (rowid, name) VALUES (?, ?)").with(seq, name).run();
    mergeIndex(db, TextIndex::Parties);
}

json Parties::list(const ContainerRef& c) {
    auto db = db_.lock();
    containers_.require(c);
    return {{"parties", all(c)}};
}

// The defaults for fields the body omits are role "other", side "opposing" and entityType
// "natural".
json Parties::create(const ContainerRef& c, const json& body) {
    auto in = readParty(body, true);
    auto db = db_.lock();
    containers_.require(c);
    auto tx = db.transaction();
    std::int64_t position = 0;
    {
        // The new party goes after the highest stored position, with deleted rows counted too. For
        // example, positions 1, 2 and 5 (5 deleted) give 6. An empty container starts at 1.
        auto q = db.query("SELECT COALESCE(MAX(position), 0) + 1 FROM parties WHERE container_kind = ? AND container_id = ?");
        q.with(c.kind, c.id);
        if (q.next()) position = q.integer(0);
    }
    std::string id = storage::newId(), now = storage::isoNow();
    std::optional<std::string> address;
    if (in.serviceAddress && !in.serviceAddress->is_null()) address = in.serviceAddress->dump();
    db.query(
           "INSERT INTO parties (id, tenant_id, container_kind, container_id, position, name, role, side, entity_type,"
           " service_address, agents, details, source_refs, created_at, updated_at)"
           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(id, c.tenantId, c.kind, c.id, position, *in.name, in.role.value_or("other"), in.side.value_or("opposing"),
              in.entityType.value_or("natural"), address, in.agents.value_or(json::array()).dump(), in.details.value,
              in.sourceRefs.value_or(json::array()).dump(), now, now)
        .run();
    // The index update and the change notice run inside the transaction, so they commit or roll
    // back together with the insert. Reading the row back returns the stored version and
    // timestamps.
    index(id);
    containers_.changed(db, c);
    auto party = record(c, id);
    tx.commit();
    return party;
}

json Parties::update(const ContainerRef& c, const std::string& partyId, const json& body) {
    auto in = readParty(body, false);
    auto db = db_.lock();
    containers_.require(c);
    // The stored record is read first and the sent members are merged onto it, so the UPDATE
    // always writes every column.
    json current = record(c, partyId);
    // This check catches a stale version that was sent. The `version = ?` condition in the UPDATE
    // then catches a write that lands between this read and the update.
    if (in.version && *in.version != current["version"].get<std::int64_t>()) throw ApiError::staleVersion();
    if (in.name) current["name"] = *in.name;
    if (in.role) current["role"] = *in.role;
    if (in.side) current["side"] = *in.side;
    if (in.entityType) current["entityType"] = *in.entityType;
    if (in.serviceAddress) current["serviceAddress"] = *in.serviceAddress;
    if (in.agents) current["agents"] = *in.agents;
    if (in.sourceRefs) current["sourceRefs"] = *in.sourceRefs;
    if (in.details.given) current["details"] = in.details.value ? json(*in.details.value) : json(nullptr);

    auto tx = db.transaction();
    std::optional<std::string> address;
    if (!current["serviceAddress"].is_null()) address = current["serviceAddress"].dump();
    std::optional<std::string> details;
    if (current["details"].is_string()) details = current["details"].get<std::string>();
    db.query(
           "UPDATE parties SET name = ?, role = ?, side = ?, entity_type = ?, service_address = ?, agents = ?,"
           " details = ?, source_refs = ?, version = version + 1, updated_at = ? WHERE id = ? AND version = ?")
        .with(current["name"].get<std::string>(), current["role"].get<std::string>(), current["side"].get<std::string>(),
              current["entityType"].get<std::string>(), address, current["agents"].dump(), details,
              current["sourceRefs"].dump(), storage::isoNow(), partyId, current["version"].get<std::int64_t>())
        .run();
    // No changed row means another write bumped the version after `record` read it.
    if (db.changes() == 0) throw ApiError::staleVersion();
    index(partyId);
    containers_.changed(db, c);
    auto party = record(c, partyId);
    tx.commit();
    return party;
}

void Parties::remove(const ContainerRef& c, const std::string& partyId) {
    auto db = db_.lock();
    containers_.require(c);
    // Used only to throw notFound, so removing a party that is already deleted fails instead of
    // bumping its version again.
    record(c, partyId);
    auto tx = db.transaction();
    // The version is bumped so that an edit still holding the old version is rejected after a
    // restore.
    db.query("UPDATE parties SET deleted_at = ?, version = version + 1 WHERE id = ?").with(storage::isoNow(), partyId).run();
    index(partyId);
    containers_.changed(db, c);
    tx.commit();
}

// The ids must be exactly the live parties, each listed once. For example, [a, a, b] against {a,
// b} gives a set of 2 for a list of 3 and is rejected. Positions are then rewritten as 1..n in
// list order.
json Parties::reorder(const ContainerRef& c, const json& body) {
    api::BodyReader reader(body);
    auto sent = reader.textList({"ids", "当事人顺序"}, 0, 1000, {.minLength = 1, .maxLength = 100});
    reader.finish();
    std::vector<std::string> ids = std::move(*sent);
    auto db = db_.lock();
    containers_.require(c);
    json current = all(c);
    std::set<std::string> have, listed(ids.begin(), ids.end());
    for (const auto& p : current) have.insert(p["id"].get<std::string>());
    if (listed.size() != ids.size() || listed != have) {
        throw ApiError::validation({{"ids", "「当事人顺序」须按新顺序列出本案的全部当事人，每位一次"}});
    }
    auto tx = db.transaction();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        db.query("UPDATE parties SET position = ? WHERE id = ?").with(static_cast<std::int64_t>(i + 1), ids[i]).run();
    }
    containers_.changed(db, c);
    auto parties = all(c);
    tx.commit();
    return {{"parties", parties}};
}

// The database lock is held only while reading the matter's role. The material texts are fetched
// and parsed outside it. The role is read only for containers of kind "matter"; other kinds pass
// an empty role.
json Parties::extract(const ContainerRef& c, const json& body) {
    api::BodyReader reader(body);
    auto materialIds = reader.textList({"materialIds", "材料"}, 1, 50, {.minLength = 1, .maxLength = 100});
    reader.finish();
    std::vector<std::string> ids = std::move(*materialIds);
    std::string ourRole;
    {
        auto db = db_.lock();
        containers_.require(c);
        if (c.kind == "matter") {
            auto q = db.query("SELECT role FROM matters WHERE id = ?");
            q.with(c.id);
            if (q.next()) ourRole = q.text(0);
        }
    }
    json candidates = json::array();
    std::set<std::string> seen;
    for (const auto& materialId : ids) {
        // With no `materialText_` source set, every material counts as not found.
        auto text = materialText_ ? materialText_(c, materialId) : std::nullopt;
        if (!text) throw ApiError::notFound("材料不存在或尚未识别出文字").withField("materialIds");
        for (auto& candidate : partiesInText(*text, ourRole)) {
            std::string key = candidate["name"].get<std::string>() + "|" + candidate["role"].get<std::string>();
            // Candidates with the same name and role are kept once across all materials. The first
            // material they appear in becomes their source.
            if (!seen.insert(key).second) continue;
            candidate["sourceRefs"] = json::array({{{"kind", "material"}, {"materialId", materialId}}});
            candidates.push_back(std::move(candidate));
        }
    }
    return {{"candidates", candidates}};
}

// Parties whose matter is itself deleted are left out of this list. Results come newest deletion
// first.
json Parties::deleted(const std::string& tenantId, int limit) {
    auto db = db_.lock();
    auto q = db.query(
        "SELECT p.id, p.name, p.deleted_at FROM parties p WHERE p.tenant_id = ? AND p.deleted_at IS NOT NULL"
        " AND NOT EXISTS (SELECT 1 FROM matters m WHERE p.container_kind = 'matter' AND m.id = p.container_id"
        " AND m.deleted_at IS NOT NULL) ORDER BY p.deleted_at DESC, p.seq DESC LIMIT ?");
    q.with(tenantId, limit);
    json entries = json::array();
    while (q.next()) {
        entries.push_back({{"type", "party"}, {"id", q.text(0)}, {"title", q.text(1)}, {"deletedAt", q.text(2)}});
    }
    return entries;
}

// The container is taken from the deleted row itself, and it must still pass `require` before the
// party comes back.
void Parties::restore(const std::string& tenantId, const std::string& partyId) {
    auto db = db_.lock();
    ContainerRef c{tenantId, "", ""};
    {
        auto q = db.query("SELECT container_kind, container_id FROM parties WHERE id = ? AND tenant_id = ? AND deleted_at IS NOT NULL");
        q.with(partyId, tenantId);
        if (!q.next()) throw ApiError::notFound("回收站里没有这位当事人");
        c.kind = q.text(0), c.id = q.text(1);
    }
    containers_.require(c);
    auto tx = db.transaction();
    // The restored party goes to the end. The MAX counts every row of the container, including
    // this one and other deleted ones, so positions 1, 2 and this row's old 3 give 4.
    db.query(
           "UPDATE parties SET deleted_at = NULL, version = version + 1, updated_at = ?, position ="
           " (SELECT COALESCE(MAX(position), 0) + 1 FROM parties WHERE container_kind = ? AND container_id = ?)"
           " WHERE id = ?")
        .with(storage::isoNow(), c.kind, c.id, partyId)
        .run();
    index(partyId);
    containers_.changed(db, c);
    tx.commit();
}

// Each search term adds its own AND clause, so a hit must match every term. Indexed terms go
// through the full-text MATCH. Short terms and pairs go through LIKE on the name, after the pairs
// are turned into LIKE patterns and appended to `short_`.
json Parties::search(const std::string& tenantId, const std::string& text, int limit) {
    auto terms = searchTerms(text);
    for (const auto& pair : terms.pairs) terms.short_.push_back(likePattern(pair));
    std::string sql =
        "SELECT p.id, p.name, p.container_id, p.role, p.side, m.title FROM parties p JOIN matters m ON m.id = p.container_id"
        " WHERE p.tenant_id = ? AND p.container_kind = 'matter' AND p.deleted_at IS NULL AND m.deleted_at IS NULL";
    for (std::size_t i = 0; i < terms.indexed.size(); ++i) sql += " AND p.seq IN (SELECT rowid FROM party_search WHERE party_search MATCH ?)";
    for (std::size_t i = 0; i < terms.short_.size(); ++i) sql += " AND p.name LIKE ? ESCAPE '\\'";
    sql += " ORDER BY p.updated_at DESC LIMIT ?";
    auto db = db_.lock();
    auto q = db.query(sql);
    // Parameters are bound from 1 in the order their clauses were appended: tenant, indexed terms,
    // short terms, then the limit.
    int at = 0;
    q.bind(++at, tenantId);
    for (const auto& t : terms.indexed) q.bind(++at, t);
    for (const auto& t : terms.short_) q.bind(++at, t);
    q.bind(++at, limit);
    json hits = json::array();
    while (q.next()) {
        hits.push_back({{"id", q.text(0)},
                        {"title", q.text(1)},
                        {"matterId", q.text(2)},
                        {"role", q.text(3)},
                        {"side", q.text(4)},
                        {"matterTitle", q.text(5)}});
    }
    return hits;
}

}  // namespace tavio::matters
