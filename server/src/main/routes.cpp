#include "main/routes.hpp"

#include <charconv>

#include "http/api_error.hpp"
#include "http/validation.hpp"

namespace tavio::main {

using http::Access;
using http::ApiError;
using http::Call;
using http::Method;
using nlohmann::json;

namespace {
ApiError noDictionary() { return ApiError(404, "CASE_TYPE_UNSUPPORTED", "该案件类型没有案由字典"); }

int searchLimit(const Call& call) {
    auto text = call.query("limit");
    if (!text) return 5;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) {
        throw ApiError::validation({{"limit", "Expected integer"}});
    }
    if (value < 1) throw ApiError::validation({{"limit", "Number must be greater than or equal to 1"}});
    if (value > 50) throw ApiError::validation({{"limit", "Number must be less than or equal to 50"}});
    return value;
}
}  // namespace

http::ServiceRoutes routes(const ReferenceData& reference, const Search& search) {
    http::ServiceRoutes table{"main", {}};
    auto add = [&](std::string name, Method method, std::string path, Access access, bool tenantScoped,
                   http::Handler handler) {
        http::Route route;
        route.name = std::move(name);
        route.method = method;
        route.path = std::move(path);
        route.access = access;
        route.tenantScoped = tenantScoped;
        route.handler = std::move(handler);
        table.routes.push_back(std::move(route));
    };

    add("main.caseCauses", Method::Get, "/case-causes/{caseType}", Access::User, false, [&](Call& call) {
        std::string keyword = http::trimmed(call.query("keyword").value_or(""));
        if (http::characterCount(keyword) > 50) {
            throw ApiError::validation({{"keyword", "Must contain at most 50 character(s)"}});
        }
        return http::ok({{"entries", reference.causes.search(call.param("caseType"), keyword)}});
    });
    add("main.caseCause", Method::Get, "/case-causes/{caseType}/{code}", Access::User, false, [&](Call& call) {
        const auto& type = call.param("caseType");
        if (!reference.causes.supports(type)) throw noDictionary();
        auto entry = reference.causes.entry(type, call.param("code"));
        if (!entry) throw ApiError::notFound("案由不存在");
        return http::ok(*entry);
    });
    add("main.caseCauseChildren", Method::Get, "/case-causes/{caseType}/{code}/children", Access::User, false,
        [&](Call& call) {
            const auto& type = call.param("caseType");
            if (!reference.causes.supports(type)) throw noDictionary();
            auto entries = reference.causes.children(type, call.param("code"));
            if (!entries) throw ApiError::notFound("案由不存在");
            return http::ok({{"entries", *entries}});
        });
    add("main.listTracks", Method::Get, "/tracks", Access::User, false,
        [&](Call&) { return http::ok({{"entries", reference.tracks.list()}}); });
    add("main.track", Method::Get, "/tracks/{caseType}/{role}", Access::User, false, [&](Call& call) {
        auto track = reference.tracks.find(call.param("caseType"), call.param("role"));
        if (!track) throw ApiError::notFound("这条程序线尚未建模");
        return http::ok(*track);
    });
    add("main.search", Method::Get, "/search", Access::Member, true, [&](Call& call) {
        std::string text = http::trimmed(call.query("q").value_or(""));
        if (text.empty()) throw ApiError::validation({{"q", "Required"}});
        if (http::characterCount(text) > 100) throw ApiError::validation({{"q", "Must contain at most 100 character(s)"}});
        return http::ok(search.run({call, text, searchLimit(call)}));
    });
    return table;
}

}  // namespace tavio::main
