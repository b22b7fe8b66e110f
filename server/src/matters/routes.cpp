/*
 * Builds the route table for matter operations. Each handler reads tenant, path parameters, query
 * or body through the Call, passes them to the matters store, the directory, the overviews, the
 * recycle bin or case-meta extraction, and wraps the result in a response. Handlers hold
 * references to the objects in deps, so those objects must outlive the table. Only creating a
 * matter and adopting a conclusion are registered with an idempotency member.
 */
#include "matters/routes.hpp"

#include "api/validation.hpp"
#include "dates/calendar.hpp"
#include "matters/case_meta.hpp"
#include "matters/codes.hpp"
#include "matters/plan.hpp"

namespace tavio::matters {

using api::Call;
namespace op = api::op;
using nlohmann::json;

namespace {
// "9月10日": today in China, the day a title made from a cause alone carries.
std::string todayLabel() {
    auto today = dates::todayInChina();
    // Month and day are not zero-padded.
    return std::to_string(today.month) + "月" + std::to_string(today.day) + "日";
}

// Accepts 1 to 500 ids, each 1 to 100 characters long.
std::vector<std::string> readIds(const json& body) {
    api::BodyReader reader(body);
    auto ids = reader.textList({"ids", "所选条目"}, 1, 500, {.minLength = 1, .maxLength = 100});
    reader.finish();
    return std::move(*ids);
}
}  // namespace

api::RouteTable routes(RouteDeps deps) {
    api::RouteTable table;
    // idempotencyMember names the body member carrying the idempotency key; the empty default
    // registers none.
    auto add = [&](const api::Operation& operation, api::Handler handler, std::string idempotencyMember = "") {
        table.add(operation, {.idempotencyMember = std::move(idempotencyMember)}, std::move(handler));
    };
    auto& matters = deps.matters;
    auto& directory = deps.directory;
    auto& bin = deps.recycleBin;
    const auto& reference = deps.reference;

    add(op::main_createMatter, [&](Call& call) {
        // Answers 201 with the new matter.
        return api::created(matters.create(call.tenant(), call.user(), call.object()));
    }, "idempotencyKey");
    add(op::main_listMatters, [&](Call& call) {
        api::QueryReader in(call);
        MatterFilter filter;
        // An absent keyword becomes an empty one.
        filter.keyword = in.text({"keyword", "关键词"}, {.maxLength = 100}).value_or("");
        filter.status = in.choice({"status", "案件状态"}, kStatuses);
        filter.caseType = in.choice({"caseType", "案件类型"}, kCaseTypes);
        filter.role = in.choice({"role", "诉讼地位"}, kRoles);
        // All query members are read before finish(), which is called before the listing runs.
        auto page = in.page();
        in.finish();
        return api::Response::json(200, matters.listPage(call.tenant().tenantId, filter, page));
    });
    add(op::main_getMatter, [&](Call& call) {
        return api::ok(matters.detail(call.tenant().tenantId, call.param("matterId")));
    });
    add(op::main_updateMatter, [&](Call& call) {
        return api::ok(matters.update(call.tenant().tenantId, call.param("matterId"), call.object()));
    });
    add(op::main_deleteMatter, [&](Call& call) {
        // A single delete goes through the batch remove with one id, but answers 204 instead of
        // the batch result.
        matters.remove(call.tenant().tenantId, call.user(), {call.param("matterId")});
        return api::Response::noContent();
    });
    add(op::main_batchDeleteMatters, [&](Call& call) {
        // Answers whatever remove returns for the batch.
        return api::ok(matters.remove(call.tenant().tenantId, call.user(), readIds(call.object())));
    });
    add(op::main_getPlan, [&](Call& call) {
        // The plan is derived on each call from the matter's facts and the reference tracks;
        // nothing about it is stored.
        return api::ok(planOf(directory.require(call.tenant().tenantId, call.param("matterId")), reference.tracks));
    });
    add(op::main_extractCaseMeta, [&](Call& call) {
        api::BodyReader reader(call.object());
        auto text = reader.text({"sourceText", "案情描述"}, {.minLength = 1, .maxLength = 5000, .multiline = true});
        reader.finish();
        // Today's label is passed in for titles that carry only a cause.
        return api::ok(extractCaseMeta(*text, reference.causes, todayLabel()));
    });
    auto& overviews = deps.overviews;
    // Copies the tenant id and matter id out of the call; every overview handler below captures
    // this by value and reads it the same way.
    auto ids = [](const Call& call) { return std::pair(call.tenant().tenantId, call.param("matterId")); };
    add(op::main_matterOverview, [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return api::ok(overviews.get(tenant, matter));
    });
    add(op::main_regenerateMatterOverview, [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return api::ok(overviews.regenerate(tenant, matter));
    });
    add(op::main_overview_patch, [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return api::ok(overviews.patch(tenant, matter, call.object()));
    });
    add(op::main_overview_versions, [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return api::ok(overviews.versions(tenant, matter));
    });
    add(op::main_overview_restore, [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        // The version comes from the path, not the body.
        return api::ok(overviews.restore(tenant, matter, call.param("version")));
    });
    add(op::main_overview_markdown, [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return api::ok(overviews.markdown(tenant, matter));
    });
    add(op::main_overview_conclusions_list, [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return api::ok(overviews.conclusions(tenant, matter));
    });
    add(op::main_overview_conclusions_get,
        [&, ids](Call& call) {
            auto [tenant, matter] = ids(call);
            return api::ok(overviews.conclusion(tenant, matter, call.param("conclusionId")));
        });
    add(op::main_overview_conclusions_adopt, [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        // Adopting answers 201 and is registered with the idempotencyKey member.
        return api::created(overviews.adopt(tenant, matter, call.user(), call.object()));
    }, "idempotencyKey");
    add(op::main_overview_conclusions_remove,
        [&, ids](Call& call) {
            auto [tenant, matter] = ids(call);
            // Answers 204 with no body after removing the conclusion.
            overviews.removeConclusion(tenant, matter, call.param("conclusionId"));
            return api::Response::noContent();
        });
    add(op::main_recycleBin_list, [&](Call& call) {
        api::QueryReader in(call);
        auto type = in.choice({"type", "类型"}, kRecycleTypes);
        // An absent limit means 100, the top of the allowed range, so the bin never gets a limit
        // below 1.
        auto limit = in.integer({"limit", "条数"}, 1, 100).value_or(100);
        in.finish();
        // The entries are wrapped in an object rather than answered as a bare array.
        return api::ok({{"entries", bin.list(call.tenant().tenantId, type, static_cast<int>(limit))}});
    });
    add(op::main_recycleBin_restore, [&](Call& call) {
        // An unknown type or id surfaces as the bin's 404.
        bin.restore(call.tenant().tenantId, call.param("type"), call.param("id"));
        return api::Response::noContent();
    });
    return table;
}

}  // namespace tavio::matters
