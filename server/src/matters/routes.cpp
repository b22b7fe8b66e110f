#include "matters/routes.hpp"

#include <charconv>

#include "api/api_error.hpp"
#include "api/paging.hpp"
#include "api/validation.hpp"
#include "calculators/civil_date.hpp"
#include "matters/case_meta.hpp"
#include "matters/codes.hpp"
#include "matters/plan.hpp"

namespace tavio::matters {

using api::ApiError;
using api::Call;
namespace op = api::op;
using nlohmann::json;

namespace {
std::optional<std::string> queryChoice(const Call& call, std::string_view name,
                                       std::initializer_list<std::string_view> allowed,
                                       std::vector<api::FieldProblem>& problems) {
    auto value = call.query(name);
    if (!value || value->empty()) return std::nullopt;
    for (auto option : allowed) {
        if (*value == option) return value;
    }
    std::string expected;
    for (auto option : allowed) expected += (expected.empty() ? "" : " | ") + std::string(option);
    problems.push_back({std::string(name), "Invalid enum value. Expected " + expected});
    return std::nullopt;
}

int queryLimit(const Call& call, int fallback, int max) {
    auto text = call.query("limit");
    if (!text) return fallback;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) throw ApiError::validation({{"limit", "Expected integer"}});
    if (value < 1) throw ApiError::validation({{"limit", "Number must be greater than or equal to 1"}});
    if (value > max) throw ApiError::validation({{"limit", "Number must be less than or equal to " + std::to_string(max)}});
    return value;
}

// "9月10日": today in China, the day a title made from a cause alone carries.
std::string todayLabel() {
    auto today = calculators::todayInChina();
    return std::to_string(today.month) + "月" + std::to_string(today.day) + "日";
}

std::vector<std::string> readIds(const json& body) {
    api::BodyReader reader(body);
    std::vector<std::string> ids;
    auto it = body.find("ids");
    if (it == body.end() || it->is_null()) {
        reader.problem("ids", "Required");
    } else if (!it->is_array()) {
        reader.problem("ids", "Expected array");
    } else if (it->empty()) {
        reader.problem("ids", "Array must contain at least 1 element(s)");
    } else if (it->size() > 500) {
        reader.problem("ids", "Array must contain at most 500 element(s)");
    } else {
        for (std::size_t i = 0; i < it->size(); ++i) {
            const auto& item = (*it)[i];
            if (!item.is_string() || item.get_ref<const std::string&>().empty()) {
                reader.problem("ids." + std::to_string(i), "Expected string");
            } else {
                ids.push_back(item.get<std::string>());
            }
        }
    }
    reader.finish();
    return ids;
}
}  // namespace

api::RouteTable routes(RouteDeps deps) {
    api::RouteTable table;
    auto add = [&](const api::Operation& operation, api::Handler handler, std::string idempotencyMember = "") {
        table.add(operation, {.idempotencyMember = std::move(idempotencyMember)}, std::move(handler));
    };
    auto& matters = deps.matters;
    auto& directory = deps.directory;
    auto& bin = deps.recycleBin;
    const auto& reference = deps.reference;

    add(op::main_createMatter, [&](Call& call) {
        return api::created(matters.create(call.tenant(), call.user(), call.object()));
    }, "idempotencyKey");
    add(op::main_listMatters, [&](Call& call) {
        std::vector<api::FieldProblem> problems;
        MatterFilter filter;
        filter.keyword = api::trimmed(call.query("keyword").value_or(""));
        if (api::characterCount(filter.keyword) > 100) problems.push_back({"keyword", "Must contain at most 100 character(s)"});
        filter.status = queryChoice(call, "status", kStatuses, problems);
        filter.caseType = queryChoice(call, "caseType", kCaseTypes, problems);
        filter.role = queryChoice(call, "role", kRoles, problems);
        if (!problems.empty()) throw ApiError::validation(std::move(problems));
        return api::ok(matters.list(call.tenant().tenantId, filter, api::readPage(call)));
    });
    add(op::main_getMatter, [&](Call& call) {
        return api::ok(matters.detail(call.tenant().tenantId, call.param("matterId")));
    });
    add(op::main_updateMatter, [&](Call& call) {
        return api::ok(matters.update(call.tenant().tenantId, call.param("matterId"), call.object()));
    });
    add(op::main_deleteMatter, [&](Call& call) {
        matters.remove(call.tenant().tenantId, call.user(), {call.param("matterId")});
        return api::Response::noContent();
    });
    add(op::main_batchDeleteMatters, [&](Call& call) {
        return api::ok(matters.remove(call.tenant().tenantId, call.user(), readIds(call.object())));
    });
    add(op::main_getPlan, [&](Call& call) {
        return api::ok(planOf(directory.require(call.tenant().tenantId, call.param("matterId")), reference.tracks));
    });
    add(op::main_extractCaseMeta, [&](Call& call) {
        api::BodyReader reader(call.object());
        auto text = reader.text("sourceText", {.minLength = 1, .maxLength = 5000});
        reader.finish();
        return api::ok(extractCaseMeta(*text, reference.causes, todayLabel()));
    });
    auto& overviews = deps.overviews;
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
        return api::created(overviews.adopt(tenant, matter, call.user(), call.object()));
    }, "idempotencyKey");
    add(op::main_overview_conclusions_remove,
        [&, ids](Call& call) {
            auto [tenant, matter] = ids(call);
            overviews.removeConclusion(tenant, matter, call.param("conclusionId"));
            return api::Response::noContent();
        });
    add(op::main_recycleBin_list, [&](Call& call) {
        std::optional<std::string> type;
        if (auto text = call.query("type"); text && !text->empty()) {
            std::vector<api::FieldProblem> problems;
            type = queryChoice(call, "type", kRecycleTypes, problems);
            if (!problems.empty()) throw ApiError::validation(std::move(problems));
        }
        return api::ok({{"entries", bin.list(call.tenant().tenantId, type, queryLimit(call, 100, 100))}});
    });
    add(op::main_recycleBin_restore, [&](Call& call) {
        bin.restore(call.tenant().tenantId, call.param("type"), call.param("id"));
        return api::Response::noContent();
    });
    return table;
}

}  // namespace tavio::matters
