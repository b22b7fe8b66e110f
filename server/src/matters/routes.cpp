#include "matters/routes.hpp"

#include <charconv>

#include "calculators/civil_date.hpp"
#include "http/api_error.hpp"
#include "http/paging.hpp"
#include "http/validation.hpp"
#include "matters/case_meta.hpp"
#include "matters/codes.hpp"
#include "matters/plan.hpp"

namespace tavio::matters {

using http::ApiError;
using http::Call;
using http::Method;
using nlohmann::json;

namespace {
std::optional<std::string> queryChoice(const Call& call, std::string_view name,
                                       std::initializer_list<std::string_view> allowed,
                                       std::vector<http::FieldProblem>& problems) {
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
    http::BodyReader reader(body);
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

http::ServiceRoutes routes(RouteDeps deps) {
    http::ServiceRoutes table{"main", {}};
    auto add = [&](std::string name, Method method, std::string path, http::Handler handler,
                   std::string idempotencyMember = "") {
        http::Route route;
        route.name = std::move(name);
        route.method = method;
        route.path = std::move(path);
        route.tenantScoped = true;
        route.handler = std::move(handler);
        route.idempotencyMember = std::move(idempotencyMember);
        table.routes.push_back(std::move(route));
    };
    auto& matters = deps.matters;
    auto& directory = deps.directory;
    auto& bin = deps.recycleBin;
    const auto& reference = deps.reference;

    add("main.createMatter", Method::Post, "/matters", [&](Call& call) {
        return http::created(matters.create(call.tenant(), call.user(), call.object()));
    }, "idempotencyKey");
    add("main.listMatters", Method::Get, "/matters", [&](Call& call) {
        std::vector<http::FieldProblem> problems;
        MatterFilter filter;
        filter.keyword = http::trimmed(call.query("keyword").value_or(""));
        if (http::characterCount(filter.keyword) > 100) problems.push_back({"keyword", "Must contain at most 100 character(s)"});
        filter.status = queryChoice(call, "status", kStatuses, problems);
        filter.caseType = queryChoice(call, "caseType", kCaseTypes, problems);
        filter.role = queryChoice(call, "role", kRoles, problems);
        if (!problems.empty()) throw ApiError::validation(std::move(problems));
        return http::ok(matters.list(call.tenant().tenantId, filter, http::readPage(call)));
    });
    add("main.getMatter", Method::Get, "/matters/{matterId}", [&](Call& call) {
        return http::ok(matters.detail(call.tenant().tenantId, call.param("matterId")));
    });
    add("main.updateMatter", Method::Patch, "/matters/{matterId}", [&](Call& call) {
        return http::ok(matters.update(call.tenant().tenantId, call.param("matterId"), call.object()));
    });
    add("main.deleteMatter", Method::Delete, "/matters/{matterId}", [&](Call& call) {
        matters.remove(call.tenant().tenantId, call.user(), {call.param("matterId")});
        return http::Response::noContent();
    });
    add("main.batchDeleteMatters", Method::Post, "/matters/batch-delete", [&](Call& call) {
        return http::ok(matters.remove(call.tenant().tenantId, call.user(), readIds(call.object())));
    });
    add("main.getPlan", Method::Get, "/matters/{matterId}/plan", [&](Call& call) {
        return http::ok(planOf(directory.require(call.tenant().tenantId, call.param("matterId")), reference.tracks));
    });
    add("main.extractCaseMeta", Method::Post, "/practice/case-meta", [&](Call& call) {
        http::BodyReader reader(call.object());
        auto text = reader.text("sourceText", {.minLength = 1, .maxLength = 5000});
        reader.finish();
        return http::ok(extractCaseMeta(*text, reference.causes, todayLabel()));
    });
    auto& overviews = deps.overviews;
    auto ids = [](const Call& call) { return std::pair(call.tenant().tenantId, call.param("matterId")); };
    add("main.matterOverview", Method::Get, "/matters/{matterId}/overview", [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return http::ok(overviews.get(tenant, matter));
    });
    add("main.regenerateMatterOverview", Method::Post, "/matters/{matterId}/overview/regenerate", [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return http::ok(overviews.regenerate(tenant, matter));
    });
    add("main.overview.patch", Method::Patch, "/matters/{matterId}/overview", [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return http::ok(overviews.patch(tenant, matter, call.object()));
    });
    add("main.overview.versions", Method::Get, "/matters/{matterId}/overview/versions", [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return http::ok(overviews.versions(tenant, matter));
    });
    add("main.overview.restore", Method::Post, "/matters/{matterId}/overview/versions/{version}/restore", [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return http::ok(overviews.restore(tenant, matter, call.param("version")));
    });
    add("main.overview.markdown", Method::Get, "/matters/{matterId}/overview/markdown", [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return http::ok(overviews.markdown(tenant, matter));
    });
    add("main.overview.conclusions.list", Method::Get, "/matters/{matterId}/adopted-conclusions", [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return http::ok(overviews.conclusions(tenant, matter));
    });
    add("main.overview.conclusions.get", Method::Get, "/matters/{matterId}/adopted-conclusions/{conclusionId}",
        [&, ids](Call& call) {
            auto [tenant, matter] = ids(call);
            return http::ok(overviews.conclusion(tenant, matter, call.param("conclusionId")));
        });
    add("main.overview.conclusions.adopt", Method::Post, "/matters/{matterId}/adopted-conclusions", [&, ids](Call& call) {
        auto [tenant, matter] = ids(call);
        return http::created(overviews.adopt(tenant, matter, call.user(), call.object()));
    }, "idempotencyKey");
    add("main.overview.conclusions.remove", Method::Delete, "/matters/{matterId}/adopted-conclusions/{conclusionId}",
        [&, ids](Call& call) {
            auto [tenant, matter] = ids(call);
            overviews.removeConclusion(tenant, matter, call.param("conclusionId"));
            return http::Response::noContent();
        });
    add("main.recycleBin.list", Method::Get, "/recycle-bin", [&](Call& call) {
        std::optional<std::string> type;
        if (auto text = call.query("type"); text && !text->empty()) {
            std::vector<http::FieldProblem> problems;
            type = queryChoice(call, "type", kRecycleTypes, problems);
            if (!problems.empty()) throw ApiError::validation(std::move(problems));
        }
        return http::ok({{"entries", bin.list(call.tenant().tenantId, type, queryLimit(call, 100, 100))}});
    });
    add("main.recycleBin.restore", Method::Post, "/recycle-bin/{type}/{id}/restore", [&](Call& call) {
        bin.restore(call.tenant().tenantId, call.param("type"), call.param("id"));
        return http::Response::noContent();
    });
    return table;
}

}  // namespace tavio::matters
