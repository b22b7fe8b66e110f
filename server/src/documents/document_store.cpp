#include "documents/document_store.hpp"

#include "documents/conversion.hpp"
#include "documents/sections.hpp"
#include "documents/version_diff.hpp"
#include "api/api_error.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::documents {

using api::ApiError;
using nlohmann::json;

namespace {

constexpr const char* kColumns =
    "id, title, form, stance, render_mode, status, current_version_no, template_id, template_version, cause_code, "
    "container_type, container_id, version, created_at, updated_at, drafting_status, drafting_run_id, drafting_error";

json recordOf(const storage::Query& q, const TemplateLibrary& library) {
    auto form = q.text(2);
    return {{"id", q.text(0)},
            {"title", q.text(1)},
            {"form", form},
            {"formLabel", library.formLabel(form).value_or("其他文书")},
            {"stance", q.text(3)},
            {"renderMode", q.text(4)},
            {"status", q.text(5)},
            {"currentVersionNo", q.integer(6)},
            {"templateId", q.text(7)},
            {"templateVersion", q.integer(8)},
            {"causeCode", q.isNull(9) ? json(nullptr) : json(q.text(9))},
            {"containerType", q.text(10)},
            {"containerId", q.text(11)},
            {"version", q.integer(12)},
            {"createdAt", q.text(13)},
            {"updatedAt", q.text(14)},
            {"draftingStatus", q.isNull(15) ? json(nullptr) : json(q.text(15))},
            {"draftingRunId", q.isNull(16) ? json(nullptr) : json(q.text(16))},
            {"draftingError", q.isNull(17) ? json(nullptr) : json(q.text(17))}};
}

}  // namespace

bool DocumentStore::statusMoveAllowed(const std::string& from, const std::string& to) {
    static const std::pair<const char*, const char*> moves[] = {
        {"draft", "reviewing"},  {"reviewing", "approved"}, {"reviewing", "draft"},
        {"approved", "issued"}, {"approved", "reviewing"}, {"issued", "approved"}};
    for (const auto& [a, b] : moves) {
        if (from == a && to == b) return true;
    }
    return false;
}

json DocumentStore::record(storage::Connection& db, const std::string& tenantId, const std::string& documentId) {
    auto q = db.query(std::string("SELECT ") + kColumns + " FROM documents WHERE tenant_id = ? AND id = ?");
    q.with(tenantId, documentId);
    if (!q.next()) throw ApiError::notFound("文书不存在");
    return recordOf(q, templates_.library());
}

json DocumentStore::sectionsOf(storage::Connection& db, const std::string& documentId, std::int64_t versionNo) {
    auto q = db.query("SELECT sections FROM document_versions WHERE document_id = ? AND version_no = ?");
    q.with(documentId, versionNo);
    if (!q.next()) throw ApiError::notFound("版本不存在");
    return json::parse(q.text(0));
}

json DocumentStore::definitionOf(const std::string& tenantId, const json& record) {
    try {
        return templates_.get(tenantId, record["templateId"].get<std::string>())["definition"];
    } catch (const ApiError&) {
        return json::object();  // labels fall back to the common table
    }
}

bool DocumentStore::writeVersion(storage::Connection& db, const json& record, std::int64_t version, const json& sections,
                                 const std::string& author, const std::optional<std::string>& summary) {
    auto tx = db.transaction();
    const auto id = record["id"].get<std::string>();
    const auto now = storage::isoNow();
    db.query("UPDATE documents SET current_version_no = current_version_no + 1, version = version + 1, updated_at = ? "
             "WHERE id = ? AND version = ?")
        .with(now, id, version)
        .run();
    if (db.changes() == 0) return false;
    db.query("INSERT INTO document_versions (document_id, version_no, sections, author, change_summary, created_at) "
             "VALUES (?, (SELECT current_version_no FROM documents WHERE id = ?), ?, ?, ?, ?)")
        .with(id, id, sections.dump(), author, summary, now)
        .run();
    tx.commit();
    return true;
}

json DocumentStore::viewOf(storage::Connection& db, const std::string& tenantId, const std::string& documentId) {
    auto rec = record(db, tenantId, documentId);
    json version;
    {
        auto q = db.query("SELECT version_no, sections, author, change_summary, created_at FROM document_versions "
                          "WHERE document_id = ? AND version_no = ?");
        q.with(documentId, rec["currentVersionNo"].get<std::int64_t>());
        if (!q.next()) throw ApiError::notFound("版本不存在");
        version = {{"versionNo", q.integer(0)},
                   {"sections", json::parse(q.text(1))},
                   {"author", q.text(2)},
                   {"changeSummary", q.isNull(3) ? json(nullptr) : json(q.text(3))},
                   {"createdAt", q.text(4)}};
    }
    json drafting = nullptr;
    if (!rec["draftingStatus"].is_null()) {
        drafting = {{"status", rec["draftingStatus"]},
                    {"runId", rec["draftingRunId"]},
                    {"error", rec["draftingError"].is_null() ? json(nullptr) : json{{"code", rec["draftingError"]}}}};
    }
    json templateInfo = {{"templateId", rec["templateId"]}, {"version", rec["templateVersion"]}, {"formLabel", rec["formLabel"]}};
    try {
        auto t = templates_.get(tenantId, rec["templateId"].get<std::string>());
        templateInfo["title"] = t.value("title", json::object());
        templateInfo["name"] = t.value("name", "");
        templateInfo["source"] = t.value("source", "system");
    } catch (const ApiError&) {
        templateInfo["unavailable"] = true;
    }
    for (const char* internal : {"draftingStatus", "draftingRunId", "draftingError"}) rec.erase(internal);
    return {{"document", rec}, {"version", version}, {"drafting", drafting}, {"template", templateInfo}};
}

json DocumentStore::create(const std::string& tenantId, const std::string& userId, const NewDocument& request) {
    containerCheck_(tenantId, request.container);
    auto formLabel = templates_.library().formLabel(request.form);
    if (!formLabel) throw ApiError::validation({{"form", "「文书类型」不存在"}});

    json chosen;
    if (request.templateId) {
        chosen = templates_.get(tenantId, *request.templateId);
        if (chosen.value("form", "") != request.form) {
            throw ApiError::validation({{"templateId", "「模板」与所选文书类型不一致"}});
        }
    } else {
        auto resolved = templates_.resolve(tenantId, request.form, request.stance, request.causeCode.value_or(""));
        if (!resolved) throw ApiError(422, "TEMPLATE_INVALID", "这类文书没有可用的模板");
        chosen = templates_.get(tenantId, (*resolved)["templateId"].get<std::string>());
    }
    auto sections = skeletonSections(chosen["definition"]);
    for (auto& s : sections) validateSection(s);
    std::string renderMode = request.renderMode.value_or(chosen.value("renderMode", "narrative"));
    std::string title = request.title.value_or(chosen["title"].value("main", *formLabel));

    auto db = db_.lock();
    auto tx = db.transaction();
    const auto id = storage::newId();
    const auto now = storage::isoNow();
    db.query("INSERT INTO documents (id, tenant_id, container_type, container_id, form, stance, render_mode, status, title, "
             "template_id, template_version, cause_code, current_version_no, version, created_by, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, 'draft', ?, ?, ?, ?, 1, 1, ?, ?, ?)")
        .with(id, tenantId, request.container.type, request.container.id, request.form, request.stance, renderMode, title,
              chosen["templateId"].get<std::string>(), chosen["version"].get<std::int64_t>(), request.causeCode, userId, now, now)
        .run();
    db.query("INSERT INTO document_versions (document_id, version_no, sections, author, change_summary, created_at) "
             "VALUES (?, 1, ?, 'system', ?, ?)")
        .with(id, sections.dump(), std::string("模板骨架"), now)
        .run();
    tx.commit();
    return viewOf(db, tenantId, id);
}

json DocumentStore::list(const std::string& tenantId, const ContainerRef& container, const storage::Page& page) {
    containerCheck_(tenantId, container);
    auto db = db_.lock();
    auto body = storage::pagedList(
        db, page,
        {.count = "SELECT COUNT(*) FROM documents WHERE tenant_id = ? AND container_type = ? AND container_id = ?",
         .rows = "SELECT id, title, form, stance, render_mode, status, current_version_no, template_id, template_version, cause_code, "
                 "container_type, container_id, version, created_at, updated_at, drafting_status, drafting_run_id, drafting_error "
                 "FROM documents WHERE tenant_id = ? AND container_type = ? AND container_id = ? ORDER BY updated_at DESC, id"},
        [this](const storage::Query& q) {
            auto r = recordOf(q, templates_.library());
            r.erase("draftingRunId");
            r.erase("draftingError");
            return r;
        },
        tenantId, container.type, container.id);
    return body;
}

json DocumentStore::view(const std::string& tenantId, const std::string& documentId) {
    auto db = db_.lock();
    return viewOf(db, tenantId, documentId);
}

json DocumentStore::rename(const std::string& tenantId, const std::string& documentId, std::int64_t version, const std::string& title) {
    auto db = db_.lock();
    record(db, tenantId, documentId);
    db.query("UPDATE documents SET title = ?, version = version + 1, updated_at = ? WHERE tenant_id = ? AND id = ? AND version = ?")
        .with(title, storage::isoNow(), tenantId, documentId, version)
        .run();
    if (db.changes() == 0) throw ApiError::staleVersion();
    return viewOf(db, tenantId, documentId);
}

void DocumentStore::remove(const std::string& tenantId, const std::string& documentId) {
    auto db = db_.lock();
    auto tx = db.transaction();
    record(db, tenantId, documentId);
    db.query("DELETE FROM document_versions WHERE document_id = ?").with(documentId).run();
    db.query("DELETE FROM documents WHERE tenant_id = ? AND id = ?").with(tenantId, documentId).run();
    tx.commit();
}

json DocumentStore::patchSections(const std::string& tenantId, const std::string& documentId, std::int64_t version,
                                  const std::vector<SectionChange>& changes, const std::optional<std::string>& changeSummary) {
    auto db = db_.lock();
    auto rec = record(db, tenantId, documentId);
    if (rec["version"].get<std::int64_t>() != version) throw ApiError::staleVersion();
    auto sections = sectionsOf(db, documentId, rec["currentVersionNo"].get<std::int64_t>());
    std::vector<api::FieldProblem> problems;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto& change = changes[i];
        const auto field = "sections." + std::to_string(i);
        json* section = nullptr;
        for (auto& s : sections) {
            if (s.value("key", "") == change.key) section = &s;
        }
        if (!section) {
            problems.push_back({field + ".key", "文书没有「" + change.key + "」这一节"});
            continue;
        }
        const auto title = section->value("title", change.key);
        if (change.content) {
            auto kind = (*section)["content"].value("kind", "prose");
            if (auto problem = contentProblem(*change.content, kind)) {
                problems.push_back({field + ".content", "「" + title + "」：" + *problem});
                continue;
            }
            (*section)["content"] = *change.content;
            (*section)["handEdited"] = true;
            validateSection(*section);
        }
        if (change.locked) (*section)["locked"] = *change.locked;
    }
    if (!problems.empty()) throw ApiError::validation(problems);
    if (!writeVersion(db, rec, version, sections, "user", changeSummary)) throw ApiError::staleVersion();
    return viewOf(db, tenantId, documentId);
}

json DocumentStore::convert(const std::string& tenantId, const std::string& documentId, std::int64_t version, const std::string& to,
                            bool acknowledgeLoss) {
    auto db = db_.lock();
    auto rec = record(db, tenantId, documentId);
    if (rec["version"].get<std::int64_t>() != version) throw ApiError::staleVersion();
    if (rec["renderMode"] == to) throw ApiError::validation({{"to", "文书已经是这种版式"}});
    if (rec["draftingStatus"] == "requested" || rec["draftingStatus"] == "running") {
        throw ApiError::conflict("RUN_ACTIVE", "正在起草，起草结束后再转换");
    }
    const auto currentTemplate = templates_.get(tenantId, rec["templateId"].get<std::string>());
    // The template of the other layout: same kind and stance; an element layout is the
    // cause's own template, so it needs the document's cause.
    std::optional<json> target;
    for (const auto& candidate : templates_.library().list({.form = rec["form"], .stance = rec["stance"]})) {
        if (candidate.value("renderMode", "narrative") != to) continue;
        if (to == "elements") {
            auto cause = rec["causeCode"].is_string() ? rec["causeCode"].get<std::string>() : std::string();
            bool fits = false;
            for (const auto& code : candidate.value("causeCodes", json::array())) fits = fits || (!cause.empty() && cause.starts_with(code.get<std::string>()));
            if (!fits) continue;
        }
        target = templates_.get(tenantId, candidate["templateId"].get<std::string>());
        break;
    }
    if (!target) {
        throw ApiError(422, "CONVERSION_UNSUPPORTED", to == "elements" ? "这类文书或案由还没有要素式模板" : "这类文书没有叙述式模板");
    }
    auto sections = sectionsOf(db, documentId, rec["currentVersionNo"].get<std::int64_t>());
    auto result = convertSections(sections, currentTemplate["definition"], (*target)["definition"]);
    if (!result.lostTitles.empty() && !acknowledgeLoss) {
        std::string names;
        for (const auto& t : result.lostTitles) names += (names.empty() ? "" : "、") + t;
        throw ApiError::conflict("CONVERSION_LOSSY", "转换会丢失手动修改：" + names).withExtra("lostSections", result.lostTitles);
    }
    auto tx = db.transaction();
    db.query("UPDATE documents SET render_mode = ?, template_id = ?, template_version = ? WHERE id = ?")
        .with(to, (*target)["templateId"].get<std::string>(), (*target)["version"].get<std::int64_t>(), documentId)
        .run();
    if (!writeVersion(db, rec, version, result.sections, "system", std::string(to == "elements" ? "转为要素式" : "转为叙述式"))) {
        throw ApiError::staleVersion();
    }
    tx.commit();
    return viewOf(db, tenantId, documentId);
}

json DocumentStore::changeStatus(const std::string& tenantId, const std::string& documentId, std::int64_t version,
                                 const std::string& status, const std::optional<std::string>& note) {
    auto db = db_.lock();
    auto rec = record(db, tenantId, documentId);
    if (rec["version"].get<std::int64_t>() != version) throw ApiError::staleVersion();
    if (!statusMoveAllowed(rec["status"], status)) {
        throw ApiError::conflict("STATUS_MOVE_NOT_ALLOWED", "文书当前状态不能改为这个状态");
    }
    if (rec["draftingStatus"] == "requested" || rec["draftingStatus"] == "running") {
        throw ApiError::conflict("RUN_ACTIVE", "正在起草，起草结束后再流转状态");
    }
    (void)note;  // the note travels with the move in the answer only; the status history is the version list
    db.query("UPDATE documents SET status = ?, version = version + 1, updated_at = ? WHERE id = ? AND version = ?")
        .with(status, storage::isoNow(), documentId, version)
        .run();
    if (db.changes() == 0) throw ApiError::staleVersion();
    return viewOf(db, tenantId, documentId);
}

std::string DocumentStore::markdown(const std::string& tenantId, const std::string& documentId) {
    json rec, sections;
    {
        auto db = db_.lock();
        rec = record(db, tenantId, documentId);
        sections = sectionsOf(db, documentId, rec["currentVersionNo"].get<std::int64_t>());
    }
    return documentMarkdown(rec["title"], sections, definitionOf(tenantId, rec));
}

json DocumentStore::versions(const std::string& tenantId, const std::string& documentId, const storage::Page& page) {
    auto db = db_.lock();
    record(db, tenantId, documentId);
    return storage::pagedList(
        db, page,
        {.count = "SELECT COUNT(*) FROM document_versions WHERE document_id = ?",
         .rows = "SELECT version_no, author, change_summary, created_at FROM document_versions WHERE document_id = ? ORDER BY version_no DESC"},
        [](const storage::Query& q) {
            return json{{"versionNo", q.integer(0)},
                        {"author", q.text(1)},
                        {"changeSummary", q.isNull(2) ? json(nullptr) : json(q.text(2))},
                        {"createdAt", q.text(3)}};
        },
        documentId);
}

json DocumentStore::versionRecord(const std::string& tenantId, const std::string& documentId, std::int64_t versionNo) {
    auto db = db_.lock();
    record(db, tenantId, documentId);
    auto q = db.query("SELECT version_no, sections, author, change_summary, created_at FROM document_versions WHERE document_id = ? AND version_no = ?");
    q.with(documentId, versionNo);
    if (!q.next()) throw ApiError::notFound("版本不存在");
    return {{"versionNo", q.integer(0)},
            {"sections", json::parse(q.text(1))},
            {"author", q.text(2)},
            {"changeSummary", q.isNull(3) ? json(nullptr) : json(q.text(3))},
            {"createdAt", q.text(4)}};
}

json DocumentStore::diff(const std::string& tenantId, const std::string& documentId, std::int64_t from, std::int64_t to) {
    auto db = db_.lock();
    record(db, tenantId, documentId);
    auto result = versionDiff(sectionsOf(db, documentId, from), sectionsOf(db, documentId, to));
    result["from"] = from;
    result["to"] = to;
    return result;
}

json DocumentStore::restore(const std::string& tenantId, const std::string& documentId, std::int64_t versionNo, std::int64_t version) {
    auto db = db_.lock();
    auto rec = record(db, tenantId, documentId);
    if (rec["version"].get<std::int64_t>() != version) throw ApiError::staleVersion();
    auto sections = sectionsOf(db, documentId, versionNo);
    if (!writeVersion(db, rec, version, sections, "user", "回滚到第 " + std::to_string(versionNo) + " 版")) {
        throw ApiError::staleVersion();
    }
    return viewOf(db, tenantId, documentId);
}

DocumentStore::Draftable DocumentStore::draftable(const std::string& tenantId, const std::string& documentId) {
    json rec, sections;
    {
        auto db = db_.lock();
        rec = record(db, tenantId, documentId);
        sections = sectionsOf(db, documentId, rec["currentVersionNo"].get<std::int64_t>());
    }
    return {rec, sections, definitionOf(tenantId, rec)};
}

void DocumentStore::setDrafting(const std::string& tenantId, const std::string& documentId, const std::string& status,
                                const std::optional<std::string>& runId, const std::optional<std::string>& errorCode) {
    auto db = db_.lock();
    db.query("UPDATE documents SET drafting_status = ?, drafting_run_id = COALESCE(?, drafting_run_id), drafting_error = ?, "
             "updated_at = ? WHERE tenant_id = ? AND id = ?")
        .with(status, runId, errorCode, storage::isoNow(), tenantId, documentId)
        .run();
}

bool DocumentStore::writeDraft(const std::string& tenantId, const std::string& documentId, std::int64_t expectedVersionNo,
                               const json& sections, const std::string& changeSummary) {
    auto db = db_.lock();
    auto rec = record(db, tenantId, documentId);
    if (rec["currentVersionNo"].get<std::int64_t>() != expectedVersionNo) return false;
    return writeVersion(db, rec, rec["version"].get<std::int64_t>(), sections, "ai", changeSummary);
}

}  // namespace tavio::documents
