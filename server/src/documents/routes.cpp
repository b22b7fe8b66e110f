/*
 * Builds the route table for the template library, the firm's own templates and documents. Each
 * handler reads its body or query through a reader, calls finish(), then calls TemplateCatalog or
 * DocumentStore with the caller's tenant and the path ids. The drafting hooks tie documents to
 * runs: create starts a draft unless the mode is empty, remove stops the active run first, and
 * section edits and restores are refused while a run is active. Each hook may be empty and is
 * checked before it is called.
 */
#include "documents/routes.hpp"

#include <limits>

#include "api/api_error.hpp"
#include "api/paging.hpp"
#include "api/validation.hpp"

namespace tavio::documents {

using api::ApiError;
using api::BodyReader;
using api::Call;
using nlohmann::json;
namespace op = api::op;

namespace {

constexpr api::TextRule kTitle{.minLength = 1, .maxLength = 120};
constexpr api::TextRule kId{.minLength = 1, .maxLength = 80};
constexpr api::TextRule kNote{.minLength = 0, .maxLength = 500};
constexpr api::Field kTemplatePatch{"patch", "模板改动"};
constexpr api::Field kIdempotencyKey{"idempotencyKey", "请求编号"};
constexpr api::Field kInstructions{"instructions", "起草要求"};
// The same cap as the drafting routes use: the largest 32-bit value.
constexpr std::int64_t kMaxVersion = std::numeric_limits<std::int32_t>::max();

// A missing version is 0, which is then passed on as the version the caller read.
std::int64_t versionOf(BodyReader& in) { return in.integer(api::kVersionField, 0, kMaxVersion).value_or(0); }

const std::initializer_list<std::string_view> kStances{"claimant", "respondent", "applicant", "third-party", "neutral"};

// Reads a version number from the path: 1 to 9 digits, so the value stays below 10^9. Empty text,
// more digits or any non-digit is answered as a missing version (404), not as a bad request.
// Example: "012" gives 12.
std::int64_t pathNumber(const Call& call, const char* name) {
    const auto& text = call.param(name);
    std::int64_t value = 0;
    if (text.empty() || text.size() > 9) throw ApiError::notFound("版本不存在");
    for (char c : text) {
        if (c < '0' || c > '9') throw ApiError::notFound("版本不存在");
        value = value * 10 + (c - '0');
    }
    return value;
}

ContainerRef containerQuery(const Call& call) {
    api::QueryReader in(call);
    auto type = in.choice({"containerType", "归属类型"}, {"matter", "workspace"}, true);
    auto id = in.text({"containerId", "归属"}, kId, true);
    in.finish();
    return {*type, *id};
}

// Reads the section edits of a patch: a non-empty array whose items each need a string key and may
// carry content and a boolean locked. All problems are collected and thrown together. Example:
// {"key":"a","title":"x"} gives the problem sections.0.title.
std::vector<SectionChange> readSectionChanges(const json& body) {
    std::vector<SectionChange> changes;
    auto it = body.find("sections");
    if (it == body.end() || !it->is_array() || it->empty()) {
        throw ApiError::validation({{"sections", "「分节」须为至少一项的列表"}});
    }
    std::vector<api::FieldProblem> problems;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& item = (*it)[i];
        const auto field = "sections." + std::to_string(i);
        // An item without a string key is reported under its key field and its other members are
        // not checked.
        if (!item.is_object() || !item.contains("key") || !item["key"].is_string()) {
            problems.push_back({field + ".key", api::says::required("分节编号")});
            continue;
        }
        SectionChange change{item["key"].get<std::string>(), std::nullopt, std::nullopt};
        bool refused = false;
        for (auto m = item.begin(); m != item.end(); ++m) {
            if (m.key() == "key") continue;
            if (m.key() == "content") {
                change.content = *m;
            } else if (m.key() == "locked" && m->is_boolean()) {
                change.locked = m->get<bool>();
            } else {
                problems.push_back({field + "." + m.key(), "「" + change.key + "」这一节不能改「" + m.key() + "」"});
                refused = true;
            }
        }
        // A member already refused is the problem to name; "nothing to change" would only repeat it.
        if (!refused && !change.content && !change.locked) {
            problems.push_back({field, "「" + change.key + "」这一节没有要改的内容"});
        }
        // The change is still kept after a problem, but the throw below discards the list whenever
        // any problem was found.
        changes.push_back(std::move(change));
    }
    if (!problems.empty()) throw ApiError::validation(problems);
    return changes;
}

}  // namespace

api::RouteTable routes(DocumentStore& documents, TemplateCatalog& templates, DraftingHooks drafting) {
    api::RouteTable table;
    // The handlers outlive this call: they share the hooks, never a reference to the parameter.
    auto hooks = std::make_shared<const DraftingHooks>(std::move(drafting));

    // The template library.
    table.add(op::main_documentTemplates_forms, [&](Call&) { return api::ok({{"entries", templates.library().forms()}}); });
    table.add(op::main_documentTemplates_list, [&](Call& call) {
        api::QueryReader in(call);
        // Each filter left out is an empty string.
        TemplateFilter filter{in.text({"form", "文书种类"}, kId).value_or(""), in.text({"stance", "立场"}, kId).value_or(""),
                              in.text({"domain", "领域"}, kId).value_or(""),
                              in.text({"keyword", "关键词"}, {.maxLength = 60}).value_or("")};
        in.finish();
        return api::ok(templates.list(call.tenant().tenantId, filter, api::readPage(call, 100)));
    });
    table.add(op::main_documentTemplates_get, [&](Call& call) {
        api::QueryReader in(call);
        // Versions start at 1 here, and the cap lets the value fit the int below.
        auto version = in.integer({"version", "模板版本"}, 1, kMaxVersion);
        in.finish();
        std::optional<int> asked;
        if (version) asked = static_cast<int>(*version);
        return api::ok(templates.get(call.tenant().tenantId, call.param("templateId"), asked));
    });
    table.add(op::main_documentTemplates_resolve, [&](Call& call) {
        BodyReader in(call.object());
        auto form = in.text({"form", "文书种类"}, kId);
        auto stance = in.choice({"stance", "立场"}, kStances);
        auto causeCode = in.optionalText({"causeCode", "案由"}, {.minLength = 0, .maxLength = 40});
        in.optionalText({"caseType", "案件类型"}, {.minLength = 0, .maxLength = 40});
        in.finish();
        // A missing cause code is passed as an empty string.
        auto found = templates.resolve(call.tenant().tenantId, *form, *stance, causeCode.value_or(""));
        if (!found) throw ApiError::notFound("没有匹配的模板");
        return api::ok(*found);
    });

    // The firm's templates.
    table.add(op::main_tenantTemplates_list, [&](Call& call) {
        return api::ok(templates.listTenant(call.tenant().tenantId, api::readPage(call, 100)));
    });
    table.add(op::main_tenantTemplates_get, [&](Call& call) {
        return api::ok(templates.getTenant(call.tenant().tenantId, call.param("templateId")));
    });
    table.add(op::main_tenantTemplates_create, {.idempotencyMember = "idempotencyKey"}, [&](Call& call) {
        BodyReader in(call.object());
        auto base = in.text({"baseTemplateId", "基础模板"}, kId);
        auto name = in.text({"name", "模板名称"}, {.minLength = 1, .maxLength = 60});
        // The changes are checked against the base template by the catalog.
        in.object(kTemplatePatch, [](BodyReader&) {});
        // The patch is taken from the raw body as given, or an empty object when absent.
        json patch = call.object().value("patch", json::object());
        in.optionalText(kIdempotencyKey, kId);
        in.finish();
        return api::created(templates.createTenant(call.tenant().tenantId, *base, *name, patch));
    });
    table.add(op::main_tenantTemplates_update, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        TenantTemplateChange change;
        change.name = in.optionalText({"name", "模板名称"}, {.minLength = 1, .maxLength = 60});
        // The patch is only set when the body has one, so a rename alone leaves the template's
        // changes as they are.
        if (in.object(kTemplatePatch, [](BodyReader&) {})) change.patch = call.object()["patch"];
        in.finish();
        return api::ok(templates.updateTenant(call.tenant().tenantId, call.param("templateId"), version, change));
    });
    table.add(op::main_tenantTemplates_activate, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        in.finish();
        return api::ok(templates.setTenantStatus(call.tenant().tenantId, call.param("templateId"), version, "active"));
    });
    table.add(op::main_tenantTemplates_retire, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        in.finish();
        return api::ok(templates.setTenantStatus(call.tenant().tenantId, call.param("templateId"), version, "retired"));
    });
    table.add(op::main_tenantTemplates_remove, [&](Call& call) {
        templates.removeTenant(call.tenant().tenantId, call.param("templateId"));
        return api::Response::noContent();
    });

    // Documents.
    table.add(op::main_documents_list, [&](Call& call) {
        return api::ok(documents.list(call.tenant().tenantId, containerQuery(call), api::readPage(call, 100)));
    });
    // The handler copies the hooks pointer, so it keeps the hooks alive after routes() returns.
    table.add(op::main_documents_create, {.idempotencyMember = "idempotencyKey"}, [&, hooks](Call& call) {
        BodyReader in(call.object());
        NewDocument request;
        request.container.type = in.choice({"containerType", "归属类型"}, {"matter", "workspace"}).value_or("");
        request.container.id = in.text({"containerId", "归属"}, kId).value_or("");
        request.form = in.text({"form", "文书种类"}, kId).value_or("");
        request.stance = in.choice({"stance", "立场"}, kStances).value_or("");
        request.templateId = in.optionalText({"templateId", "模板"}, kId);
        request.title = in.optionalText({"title", "标题"}, kTitle);
        request.causeCode = in.optionalText({"causeCode", "案由"}, {.minLength = 0, .maxLength = 40});
        request.renderMode = in.choice({"renderMode", "呈现方式"}, {"elements", "narrative"}, false);
        in.textList({"partyIds", "当事人"}, 0, 200, kId, false);
        std::string draftMode = "ai";
        std::optional<std::string> instructions;
        in.object({"draft", "起草方式"}, [&](BodyReader& d) {
            // The draft mode defaults to ai when the member or the object is absent.
            draftMode = d.choice({"mode", "起草方式"}, {"ai", "empty"}, false).value_or("ai");
            instructions = d.optionalText(kInstructions, {.minLength = 0, .maxLength = 2000, .multiline = true});
        });
        in.optionalText(kIdempotencyKey, kId);
        in.finish();
        const auto& tenantId = call.tenant().tenantId;
        auto view = documents.create(tenantId, call.user().userId, request);
        // The run is only started when the hook is set and the mode is ai; the hook starts it with
        // no version check.
        if (draftMode == "ai" && hooks->start) {
            hooks->start(tenantId, call.user().userId, view["document"]["id"].get<std::string>(), instructions);
            // The view is read again so the answer shows the document as drafting.
            view = documents.view(tenantId, view["document"]["id"].get<std::string>());
        }
        return api::created(view);
    });
    table.add(op::main_documents_get, [&](Call& call) {
        return api::ok(documents.view(call.tenant().tenantId, call.param("documentId")));
    });
    table.add(op::main_documents_patch, [&](Call& call) {
        BodyReader in(call.object());
        auto title = in.text({"title", "标题"}, kTitle);
        auto version = versionOf(in);
        in.finish();
        return api::ok(documents.rename(call.tenant().tenantId, call.param("documentId"), version, *title));
    });
    table.add(op::main_documents_remove, [&, hooks](Call& call) {
        // The active run is stopped before the document is removed; a run still queued is ended at
        // once as stopped.
        if (hooks->stopFor) hooks->stopFor(call.tenant().tenantId, call.param("documentId"));
        documents.remove(call.tenant().tenantId, call.param("documentId"));
        return api::Response::noContent();
    });
    table.add(op::main_documents_patchSections, [&, hooks](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        auto summary = in.optionalText({"changeSummary", "修改说明"}, kNote);
        in.finish();
        auto changes = readSectionChanges(call.object());
        // The idle check comes after the body is read and checked, so validation errors are
        // reported before RUN_ACTIVE.
        if (hooks->requireIdle) hooks->requireIdle(call.tenant().tenantId, call.param("documentId"));
        return api::ok(documents.patchSections(call.tenant().tenantId, call.param("documentId"), version, changes, summary));
    });
    table.add(op::main_documents_convert, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        auto to = in.choice({"to", "转换为"}, {"elements", "narrative"});
        // Converting without this flag passes false.
        auto acknowledge = in.boolean({"acknowledgeLoss", "确认接受内容损失"}, false);
        in.finish();
        return api::ok(documents.convert(call.tenant().tenantId, call.param("documentId"), version, *to, acknowledge.value_or(false)));
    });
    table.add(op::main_documents_changeStatus, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        // The new status must be one of the four document statuses.
        auto status = in.choice({"status", "状态"}, {"draft", "reviewing", "approved", "issued"});
        auto note = in.optionalText({"note", "备注"}, {.maxLength = 500, .multiline = true});
        in.finish();
        return api::ok(documents.changeStatus(call.tenant().tenantId, call.param("documentId"), version, *status, note));
    });
    table.add(op::main_documents_markdown, [&](Call& call) {
        return api::ok({{"markdown", documents.markdown(call.tenant().tenantId, call.param("documentId"))}});
    });
    table.add(op::main_documents_versions, [&](Call& call) {
        return api::ok(documents.versions(call.tenant().tenantId, call.param("documentId"), api::readPage(call, 50)));
    });
    table.add(op::main_documents_version, [&](Call& call) {
        // The version number comes from the path, read by pathNumber.
        return api::ok(documents.versionRecord(call.tenant().tenantId, call.param("documentId"), pathNumber(call, "version")));
    });
    table.add(op::main_documents_diff, [&](Call& call) {
        return api::ok(documents.diff(call.tenant().tenantId, call.param("documentId"), pathNumber(call, "from"), pathNumber(call, "to")));
    });
    table.add(op::main_documents_restore, [&, hooks](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        in.finish();
        // A restore is refused while the document is being drafted.
        if (hooks->requireIdle) hooks->requireIdle(call.tenant().tenantId, call.param("documentId"));
        return api::ok(documents.restore(call.tenant().tenantId, call.param("documentId"), pathNumber(call, "version"), version));
    });

    return table;
}

}  // namespace tavio::documents
