/*
 * Serves a tenant's templates by combining the built-in TemplateLibrary with tenant_templates
 * rows, each holding a JSON patch over a library template. derived() lays the stored patch over
 * the library's current base on every read, so a firm template is never stored whole.
 * Firm-template methods read rows through tenantRecord(), which adds baseOutdated. Writes match on
 * the row's version for optimistic concurrency, delete softly through deleted_at, and answer the
 * row as read back.
 */
#include "documents/template_catalog.hpp"

#include <algorithm>

#include "api/api_error.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::documents {

using api::ApiError;
using nlohmann::json;

namespace {

constexpr const char* kColumns = "id, name, status, version, base_template_id, base_version, patch, updated_at";

// Reads columns by position in kColumns order; the patch column holds JSON text parsed back here,
// so malformed patch text makes json::parse throw.
json rowRecord(const storage::Query& q) {
    return {{"id", q.text(0)},          {"name", q.text(1)},        {"status", q.text(2)},
            {"version", q.integer(3)},  {"baseTemplateId", q.text(4)}, {"baseVersion", q.integer(5)},
            {"patch", json::parse(q.text(6))}, {"updatedAt", q.text(7)}};
}

// Members a patch may not change: what the template is and where it comes from.
constexpr const char* kFixedMembers[] = {"templateId", "version", "form", "formLabel", "stance", "source", "causeScope"};

}  // namespace

// Merges patch into a copy of base. A top-level member replaces the base's, or erases it when
// null; members in kFixedMembers are skipped. An object `definition` merges member by member into
// an object base definition, and inside it an object `sections` changes only existing sections, by
// key. Example: base sections [{key:"facts",title:"事实",hint:"…"}] with patch
// {definition:{sections:{facts:{title:"新",hint:null}}}} gives [{key:"facts",title:"新"}]. Keys
// naming no section are ignored, so this cannot add a section.
json TemplateCatalog::applyPatch(json base, const json& patch) {
    if (!patch.is_object()) return base;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (std::find(std::begin(kFixedMembers), std::end(kFixedMembers), it.key()) != std::end(kFixedMembers)) continue;
        if (it.key() == "definition" && it->is_object() && base["definition"].is_object()) {
            json& definition = base["definition"];
            for (auto d = it->begin(); d != it->end(); ++d) {
                if (d.key() == "sections" && d->is_object() && definition["sections"].is_array()) {
                    // Sections changed by key, member by member.
                    for (auto& section : definition["sections"]) {
                        auto change = d->find(section.value("key", ""));
                        if (change == d->end() || !change->is_object()) continue;
                        for (auto m = change->begin(); m != change->end(); ++m) {
                            // The section's key is never changed, because this lookup finds
                            // sections by it.
                            if (m.key() == "key") continue;
                            if (m->is_null()) section.erase(m.key());
                            else section[m.key()] = *m;
                        }
                    }
                } else if (d->is_null()) {
                    definition.erase(d.key());
                } else {
                    // Any other member replaces the base's outright, including an array
                    // `sections`, or an object one when the base has no section array;
                    // checkPatched rejects a result that is not a valid definition.
                    definition[d.key()] = *d;
                }
            }
        } else if (it->is_null()) {
            base.erase(it.key());
        } else {
            base[it.key()] = *it;
        }
    }
    return base;
}

// Soft-deleted rows answer 404. The base lookup is not caught, so a base the library cannot serve
// propagates its error. baseOutdated is true when the library's current base version differs from
// the base_version stored with the row.
json TemplateCatalog::tenantRecord(storage::Connection& db, const std::string& tenantId, const std::string& id) {
    auto q = db.query(std::string("SELECT ") + kColumns + " FROM tenant_templates WHERE tenant_id = ? AND id = ? AND deleted_at IS NULL");
    q.with(tenantId, id);
    if (!q.next()) throw ApiError::notFound("模板不存在");
    auto record = rowRecord(q);
    auto base = library_.get(record["baseTemplateId"].get<std::string>());
    record["baseOutdated"] = base["version"].get<std::int64_t>() != record["baseVersion"].get<std::int64_t>();
    return record;
}

// A firm template as a library template: the base with the patch, named and sourced as the firm's.
json TemplateCatalog::derived(const json& record) {
    // The patch goes over whatever the library now holds for baseTemplateId, not the version
    // recorded in baseVersion.
    json base = library_.get(record["baseTemplateId"].get<std::string>());
    json t = applyPatch(base, record["patch"]);
    t["templateId"] = record["id"];
    t["version"] = record["version"];
    t["source"] = "tenant";
    t["name"] = record["name"];
    t["status"] = record["status"];
    t["baseTemplateId"] = record["baseTemplateId"];
    return t;
}

json TemplateCatalog::list(const std::string& tenantId, const TemplateFilter& filter, const storage::Page& page) {
    std::vector<json> records = library_.list(filter);
    {
        auto db = db_.lock();
        auto q = db.query(std::string("SELECT ") + kColumns +
                          " FROM tenant_templates WHERE tenant_id = ? AND status = 'active' AND deleted_at IS NULL ORDER BY updated_at DESC");
        q.with(tenantId);
        std::vector<json> own;
        while (q.next()) own.push_back(rowRecord(q));
        for (const auto& record : own) {
            json t;
            // derived throws ApiError when the base is unknown or invalid; such a row is skipped
            // instead of failing the list.
            try {
                t = derived(record);
            } catch (const ApiError&) {
                continue;  // a firm template whose base is gone is not offered
            }
            // Checked on each read because the base may have changed since createTenant or
            // updateTenant validated the patch.
            if (TemplateLibrary::definitionProblem(t["definition"])) continue;
            auto matches = [&](const char* member, const std::string& wanted) {
                return wanted.empty() || t.value(member, "") == wanted;
            };
            if (!matches("form", filter.form) || !matches("stance", filter.stance) || !matches("domain", filter.domain)) continue;
            if (!filter.keyword.empty()) {
                // Unlike the library's caseless search, this is a plain byte match over the joined
                // label, name and titles, so ASCII case matters and a keyword can match across two
                // joined members.
                auto hay = t.value("formLabel", "") + t.value("name", "") + t["title"].value("main", "") + t["title"].value("sub", "");
                if (hay.find(filter.keyword) == std::string::npos) continue;
            }
            // Inserting at the front reverses the newest-first query order: firm templates precede
            // all library ones, least recently updated first. resolve() relies on firm templates
            // coming first.
            records.insert(records.begin(), TemplateLibrary::summary(t));
        }
    }
    json page_ = json::array();
    // Example: offset 20, pageSize 10 and 25 records give records 20 to 24; an offset past the end
    // gives an empty page.
    for (std::int64_t i = page.offset(); i < static_cast<std::int64_t>(records.size()) && i < page.offset() + page.pageSize; ++i) {
        page_.push_back(records[static_cast<std::size_t>(i)]);
    }
    return storage::pageBody(page, page_, static_cast<std::int64_t>(records.size()));
}

// Ids starting with "sys-" go to the library, where a differing version is a 404. Other ids read
// the firm template whatever its status, so drafts and retired templates stay readable.
json TemplateCatalog::get(const std::string& tenantId, const std::string& templateId, std::optional<int> version) {
    if (templateId.starts_with("sys-")) return library_.get(templateId, version);
    auto db = db_.lock();
    auto t = derived(tenantRecord(db, tenantId, templateId));
    if (version && t["version"].get<int>() != *version) {
        // Documents keep the template version they were drafted from; the firm's template
        // moves on, and its current definition is what remains.
        t["requestedVersion"] = *version;
    }
    if (auto problem = TemplateLibrary::definitionProblem(t["definition"])) {
        throw ApiError(422, "TEMPLATE_INVALID", "模板不可用：" + *problem);
    }
    return t;
}

std::optional<json> TemplateCatalog::resolve(const std::string& tenantId, const std::string& form, const std::string& stance,
                                             const std::string& causeCode) {
    // The first record of a one-item page is a firm template whenever an active one matches form
    // and stance; causeCode plays no part in choosing it.
    auto own = list(tenantId, {.form = form, .stance = stance}, {.current = 1, .pageSize = 1});
    if (!own["records"].empty() && own["records"][0].value("source", "") == "tenant") return own["records"][0];
    return library_.resolve(form, stance, causeCode);
}

// Unlike list(), includes drafts and retired rows as bare records; id after updated_at makes the
// order deterministic when timestamps tie.
json TemplateCatalog::listTenant(const std::string& tenantId, const storage::Page& page) {
    auto db = db_.lock();
    auto body = storage::pagedList(
        db, page,
        {.count = "SELECT COUNT(*) FROM tenant_templates WHERE tenant_id = ? AND deleted_at IS NULL",
         .rows = "SELECT id, name, status, version, base_template_id, base_version, patch, updated_at FROM tenant_templates "
                 "WHERE tenant_id = ? AND deleted_at IS NULL ORDER BY updated_at DESC, id"},
        rowRecord, tenantId);
    for (auto& r : body["records"]) {
        try {
            // A base the library no longer serves counts as outdated instead of failing the
            // listing.
            r["baseOutdated"] = library_.get(r["baseTemplateId"].get<std::string>())["version"] != r["baseVersion"];
        } catch (const ApiError&) {
            r["baseOutdated"] = true;
        }
    }
    return body;
}

json TemplateCatalog::getTenant(const std::string& tenantId, const std::string& id) {
    auto db = db_.lock();
    return tenantRecord(db, tenantId, id);
}

namespace {
void checkPatched(const json& base, const json& patch) {
    auto merged = TemplateCatalog::applyPatch(base, patch);
    if (auto problem = TemplateLibrary::definitionProblem(merged.value("definition", json()))) {
        throw ApiError::validation({{"patch", "「patch」改坏了模板定义：" + *problem}});
    }
}
}  // namespace

json TemplateCatalog::createTenant(const std::string& tenantId, const std::string& baseTemplateId, const std::string& name,
                                   const json& patch) {
    json base;
    try {
        base = library_.get(baseTemplateId);
    } catch (const ApiError&) {
        throw ApiError::validation({{"baseTemplateId", "「基模板」不存在"}});
    }
    checkPatched(base, patch);
    auto db = db_.lock();
    auto id = storage::newId();
    auto now = storage::isoNow();
    db.query("INSERT INTO tenant_templates (id, tenant_id, name, status, version, base_template_id, base_version, patch, created_at, updated_at) "
             "VALUES (?, ?, ?, 'draft', 1, ?, ?, ?, ?, ?)")
        .with(id, tenantId, name, baseTemplateId, base["version"].get<std::int64_t>(), patch.dump(), now, now)
        .run();
    return tenantRecord(db, tenantId, id);
}

json TemplateCatalog::updateTenant(const std::string& tenantId, const std::string& id, std::int64_t version,
                                   const TenantTemplateChange& change) {
    auto db = db_.lock();
    // Reading first turns an unknown or deleted id into a 404 rather than a stale-version error.
    auto current = tenantRecord(db, tenantId, id);
    if (change.patch) checkPatched(library_.get(current["baseTemplateId"].get<std::string>()), *change.patch);
    // COALESCE keeps name or patch when the change leaves it out. A client holding version 3
    // succeeds only while the row is still at 3, moving it to 4. base_version is not touched here.
    db.query("UPDATE tenant_templates SET name = COALESCE(?, name), patch = COALESCE(?, patch), version = version + 1, updated_at = ? "
             "WHERE tenant_id = ? AND id = ? AND version = ?")
        .with(change.name, change.patch ? std::optional<std::string>(change.patch->dump()) : std::nullopt, storage::isoNow(),
              tenantId, id, version)
        .run();
    if (db.changes() == 0) throw ApiError::staleVersion();
    return tenantRecord(db, tenantId, id);
}

json TemplateCatalog::setTenantStatus(const std::string& tenantId, const std::string& id, std::int64_t version,
                                      const std::string& status) {
    auto db = db_.lock();
    tenantRecord(db, tenantId, id);
    db.query("UPDATE tenant_templates SET status = ?, version = version + 1, updated_at = ? WHERE tenant_id = ? AND id = ? AND version = ?")
        .with(status, storage::isoNow(), tenantId, id, version)
        .run();
    if (db.changes() == 0) throw ApiError::staleVersion();
    return tenantRecord(db, tenantId, id);
}

void TemplateCatalog::removeTenant(const std::string& tenantId, const std::string& id) {
    auto db = db_.lock();
    // The row stays for restoreTenant; an unknown or already deleted id matches no row and answers
    // 404.
    db.query("UPDATE tenant_templates SET deleted_at = ? WHERE tenant_id = ? AND id = ? AND deleted_at IS NULL")
        .with(storage::isoNow(), tenantId, id)
        .run();
    if (db.changes() == 0) throw ApiError::notFound("模板不存在");
}

bool TemplateCatalog::restoreTenant(const std::string& tenantId, const std::string& id) {
    auto db = db_.lock();
    // Answers false when the id is unknown or not deleted; the version is not bumped.
    db.query("UPDATE tenant_templates SET deleted_at = NULL WHERE tenant_id = ? AND id = ? AND deleted_at IS NOT NULL")
        .with(tenantId, id)
        .run();
    return db.changes() > 0;
}

}  // namespace tavio::documents
