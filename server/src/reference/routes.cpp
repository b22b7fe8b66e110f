#include "reference/routes.hpp"

#include "api/api_error.hpp"
#include "api/validation.hpp"

namespace tavio::reference {

using api::ApiError;
using api::Call;
namespace op = api::op;
using nlohmann::json;

namespace {
ApiError noDictionary() { return ApiError(404, "CASE_TYPE_UNSUPPORTED", "该案件类型没有案由字典"); }
}  // namespace

api::RouteTable routes(const ReferenceData& reference) {
    api::RouteTable table;
    table.add(op::main_caseCauses, [&](Call& call) {
        api::QueryReader in(call);
        auto keyword = in.text({"keyword", "关键词"}, {.maxLength = 50});
        in.finish();
        return api::ok({{"entries", reference.causes.search(call.param("caseType"), keyword.value_or(""))}});
    });
    table.add(op::main_caseCause, [&](Call& call) {
        const auto& type = call.param("caseType");
        if (!reference.causes.supports(type)) throw noDictionary();
        auto entry = reference.causes.entry(type, call.param("code"));
        if (!entry) throw ApiError::notFound("案由不存在");
        return api::ok(*entry);
    });
    table.add(op::main_caseCauseChildren, [&](Call& call) {
        const auto& type = call.param("caseType");
        if (!reference.causes.supports(type)) throw noDictionary();
        auto entries = reference.causes.children(type, call.param("code"));
        if (!entries) throw ApiError::notFound("案由不存在");
        return api::ok({{"entries", *entries}});
    });
    table.add(op::main_listTracks, [&](Call&) { return api::ok({{"entries", reference.tracks.list()}}); });
    table.add(op::main_track, [&](Call& call) {
        auto track = reference.tracks.find(call.param("caseType"), call.param("role"));
        if (!track) throw ApiError::notFound("这条程序线尚未建模");
        return api::ok(*track);
    });
    return table;
}

}  // namespace tavio::reference
