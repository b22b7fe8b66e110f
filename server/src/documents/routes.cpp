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
constexpr api::TextRule kInstruction{.minLength = 1, .maxLength = 2000};
constexpr std::int64_t kMaxVersion = std::numeric_limits<std::int32_t>::max();

std::int64_t versionOf(BodyReader& in) { return in.integer("version", 0, kMaxVersion).value_or(0); }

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
    auto type = call.query("containerType").value_or("");
    auto id = call.query("containerId").value_or("");
    std::vector<api::FieldProblem> problems;
    if (type != "matter" && type != "workspace") problems.push_back({"containerType", "「归属类型」须为 matter 或 workspace"});
    if (id.empty()) problems.push_back({"containerId", "「归属」不能为空"});
    if (!problems.empty()) throw ApiError::validation(problems);
    return {type, id};
}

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
        if (!item.is_object() || !item.contains("key") || !item["key"].is_string()) {
            problems.push_back({field + ".key", "每一节都要有「key」"});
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
        TemplateFilter filter{call.query("form").value_or(""), call.query("stance").value_or(""), call.query("domain").value_or(""),
                              call.query("keyword").value_or("")};
        return api::ok(templates.list(call.tenant().tenantId, filter, api::readPage(call, 100)));
    });
    table.add(op::main_documentTemplates_get, [&](Call& call) {
        std::optional<int> version;
        if (auto v = call.query("version")) {
            try {
                version = std::stoi(*v);
            } catch (...) {
                throw ApiError::validation({{"version", "「版本」须为整数"}});
            }
        }
        return api::ok(templates.get(call.tenant().tenantId, call.param("templateId"), version));
    });
    table.add(op::main_documentTemplates_resolve, [&](Call& call) {
        BodyReader in(call.object());
        auto form = in.text("form", kId);
        auto stance = in.choice("stance", {"claimant", "respondent", "applicant", "third-party", "neutral"});
        auto causeCode = in.optionalText("causeCode", {.minLength = 0, .maxLength = 40});
        in.optionalText("caseType", {.minLength = 0, .maxLength = 40});
        in.finish();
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
        auto base = in.text("baseTemplateId", kId);
        auto name = in.text("name", {.minLength = 1, .maxLength = 60});
        json patch = call.object().value("patch", json::object());
        if (!patch.is_object()) in.problem("patch", "「patch」须为 JSON 对象");
        in.optionalText("idempotencyKey", kId);
        in.finish();
        return api::created(templates.createTenant(call.tenant().tenantId, *base, *name, patch));
    });
    table.add(op::main_tenantTemplates_update, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        TenantTemplateChange change;
        change.name = in.optionalText("name", {.minLength = 1, .maxLength = 60});
        if (call.object().contains("patch")) {
            if (!call.object()["patch"].is_object()) in.problem("patch", "「patch」须为 JSON 对象");
            else change.patch = call.object()["patch"];
        }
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
    table.add(op::main_documents_create, {.idempotencyMember = "idempotencyKey"}, [&, hooks](Call& call) {
        BodyReader in(call.object());
        NewDocument request;
        request.container.type = in.choice("containerType", {"matter", "workspace"}).value_or("");
        request.container.id = in.text("containerId", kId).value_or("");
        request.form = in.text("form", kId).value_or("");
        request.stance = in.choice("stance", {"claimant", "respondent", "applicant", "third-party", "neutral"}).value_or("");
        request.templateId = in.optionalText("templateId", kId);
        request.title = in.optionalText("title", kTitle);
        request.causeCode = in.optionalText("causeCode", {.minLength = 0, .maxLength = 40});
        request.renderMode = in.choice("renderMode", {"elements", "narrative"}, false);
        if (call.object().contains("partyIds") && !call.object()["partyIds"].is_array()) in.problem("partyIds", "「当事人」须为列表");
        std::string draftMode = "ai";
        std::optional<std::string> instructions;
        if (call.object().contains("draft")) {
            const auto& draft = call.object()["draft"];
            if (!draft.is_object()) {
                in.problem("draft", "「起草方式」格式不正确");
            } else {
                BodyReader d(draft, "draft.");
                draftMode = d.choice("mode", {"ai", "empty"}, false).value_or("ai");
                instructions = d.optionalText("instructions", {.minLength = 0, .maxLength = 2000});
                d.finish();
            }
        }
        in.optionalText("idempotencyKey", kId);
        in.finish();
        const auto& tenantId = call.tenant().tenantId;
        auto view = documents.create(tenantId, call.user().userId, request);
        if (draftMode == "ai" && hooks->start) {
            hooks->start(tenantId, call.user().userId, view["document"]["id"].get<std::string>(), instructions);
            view = documents.view(tenantId, view["document"]["id"].get<std::string>());
        }
        return api::created(view);
    });
    table.add(op::main_documents_get, [&](Call& call) {
        return api::ok(documents.view(call.tenant().tenantId, call.param("documentId")));
    });
    table.add(op::main_documents_patch, [&](Call& call) {
        BodyReader in(call.object());
        auto title = in.text("title", kTitle);
        auto version = versionOf(in);
        in.finish();
        return api::ok(documents.rename(call.tenant().tenantId, call.param("documentId"), version, *title));
    });
    table.add(op::main_documents_remove, [&, hooks](Call& call) {
        if (hooks->stopFor) hooks->stopFor(call.tenant().tenantId, call.param("documentId"));
        documents.remove(call.tenant().tenantId, call.param("documentId"));
        return api::Response::noContent();
    });
    table.add(op::main_documents_patchSections, [&, hooks](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        auto summary = in.optionalText("changeSummary", kNote);
        in.finish();
        auto changes = readSectionChanges(call.object());
        if (hooks->requireIdle) hooks->requireIdle(call.tenant().tenantId, call.param("documentId"));
        return api::ok(documents.patchSections(call.tenant().tenantId, call.param("documentId"), version, changes, summary));
    });
    table.add(op::main_documents_convert, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        auto to = in.choice("to", {"elements", "narrative"});
        auto acknowledge = in.boolean("acknowledgeLoss", false);
        in.finish();
        return api::ok(documents.convert(call.tenant().tenantId, call.param("documentId"), version, *to, acknowledge.value_or(false)));
    });
    table.add(op::main_documents_changeStatus, [&](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        auto status = in.choice("status", {"draft", "reviewing", "approved", "issued"});
        auto note = in.optionalText("note", kNote);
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
        return api::ok(documents.versionRecord(call.tenant().tenantId, call.param("documentId"), pathNumber(call, "version")));
    });
    table.add(op::main_documents_diff, [&](Call& call) {
        return api::ok(documents.diff(call.tenant().tenantId, call.param("documentId"), pathNumber(call, "from"), pathNumber(call, "to")));
    });
    table.add(op::main_documents_restore, [&, hooks](Call& call) {
        BodyReader in(call.object());
        auto version = versionOf(in);
        in.finish();
        if (hooks->requireIdle) hooks->requireIdle(call.tenant().tenantId, call.param("documentId"));
        return api::ok(documents.restore(call.tenant().tenantId, call.param("documentId"), pathNumber(call, "version"), version));
    });

    return table;
}

}  // namespace tavio::documents
