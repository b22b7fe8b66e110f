#include "materials/routes.hpp"

#include <limits>

#include "api/api_error.hpp"
#include "api/paging.hpp"
#include "api/validation.hpp"

namespace tavio::materials {

using api::BodyReader;
using api::Call;
using nlohmann::json;

namespace {
constexpr api::TextRule kId{.minLength = 1, .maxLength = 64};
constexpr api::TextRule kTitle{.minLength = 1, .maxLength = 120};
constexpr api::TextRule kCategory{.minLength = 1, .maxLength = 20};

std::optional<Container> readContainer(BodyReader& in, std::string_view typeName, std::string_view idName) {
    auto type = in.choice(typeName, {"matter", "workspace"});
    auto id = in.text(idName, kId);
    if (!type || !id) return std::nullopt;
    return Container{*type, *id};
}

// The body's `to`: { type, id }.
Container readTarget(const json& body) {
    BodyReader in(body);
    if (!in.has("to") || !body["to"].is_object()) {
        in.problem("to", body.contains("to") ? "Expected object" : "Required");
        in.finish();
    }
    BodyReader to(body["to"], "to.");
    auto target = readContainer(to, "type", "id");
    to.finish();
    return *target;
}

}  // namespace

api::RouteTable routes(MaterialStore& store) {
    api::RouteTable table;
    table.add(api::op::main_materials_list, [&store](Call& call) {
        json query = json::object();
        for (const auto& [name, value] : call.queryPairs) query[name] = value;
        BodyReader in(query);
        auto container = readContainer(in, "containerType", "containerId");
        in.finish();
        return api::ok(store.list(call.tenant().tenantId, *container, api::readPage(call, 100)));
    });
    table.add(api::op::main_materials_attach, [&store](Call& call) {
        BodyReader in(call.object());
        auto container = readContainer(in, "containerType", "containerId");
        auto fileId = in.text("fileId", kId);
        auto title = in.optionalText("title", kTitle);
        in.finish();
        return api::created(store.attach(call.tenant().tenantId, call.user().userId, *container, *fileId, title));
    });
    table.add(api::op::main_materials_get, [&store](Call& call) {
        return api::ok(store.get(call.tenant().tenantId, call.param("materialId")));
    });
    table.add(api::op::main_materials_patch, [&store](Call& call) {
        const auto& body = call.object();
        BodyReader in(body);
        MaterialChanges changes;
        auto version = in.integer("version", 1, std::numeric_limits<std::int32_t>::max());
        changes.title = in.optionalText("title", kTitle);
        if (body.contains("category") && body["category"].is_null()) {
            changes.category = std::optional<std::string>();
        } else if (auto category = in.optionalText("category", kCategory)) {
            changes.category = category;
        }
        changes.pinned = in.boolean("pinned", false);
        for (const auto& [name, value] : body.items()) {
            if (name != "version" && name != "title" && name != "category" && name != "pinned") {
                in.problem(name, "Unrecognized key");
            }
        }
        in.finish();
        changes.version = *version;
        return api::ok(store.patch(call.tenant().tenantId, call.param("materialId"), changes));
    });
    table.add(api::op::main_materials_remove, [&store](Call& call) {
        store.remove(call.tenant().tenantId, call.param("materialId"));
        return api::Response::noContent();
    });
    table.add(api::op::main_materials_text, [&store](Call& call) {
        return api::ok(store.fullText(call.tenant().tenantId, call.param("materialId")));
    });
    table.add(api::op::main_materials_analyze, [&store](Call& call) {
        BodyReader in(call.object());
        auto force = in.boolean("force", false);
        in.finish();
        return api::ok(store.analyse(call.tenant().tenantId, call.param("materialId"), force.value_or(false)));
    });
    table.add(api::op::main_materials_copy, [&store](Call& call) {
        auto to = readTarget(call.object());
        return api::created(store.copy(call.tenant().tenantId, call.user().userId, call.param("materialId"), to));
    });
    table.add(api::op::main_materials_move, [&store](Call& call) {
        auto to = readTarget(call.object());
        return api::ok(store.move(call.tenant().tenantId, call.param("materialId"), to));
    });
    return table;
}

api::RouteTable indexRoutes(MaterialStore& store) {
    api::RouteTable table;
    table.add(api::op::ai_materialIndex, [&store](Call& call) {
        return api::ok(store.indexStatus(call.tenant().tenantId, call.param("materialId")));
    });
    return table;
}

}  // namespace tavio::materials
