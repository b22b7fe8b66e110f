/*
 * Binds the material operations to handlers over one MaterialStore, which every handler captures
 * by reference, so the store must outlive the tables. A handler reads its query or body through
 * the api readers and calls finish() on the reader before it uses any value read. It then passes
 * the caller's tenant, plus the user where a record is created, to the store and wraps the store's
 * JSON in ok, created or noContent. Ids in the path come from call.param and go to the store as
 * they are; the store answers not found itself.
 */
#include "materials/routes.hpp"

#include <limits>

#include "api/api_error.hpp"
#include "api/validation.hpp"

namespace tavio::materials {

using api::BodyReader;
using api::Call;
using nlohmann::json;

namespace {
// Length limits: ids up to 64 characters, titles up to 120 and categories up to 20, each at least
// one.
constexpr api::TextRule kId{.minLength = 1, .maxLength = 64};
constexpr api::TextRule kTitle{.minLength = 1, .maxLength = 120};
constexpr api::Field kTitleField{"title", "材料名称"};
constexpr api::TextRule kCategory{.minLength = 1, .maxLength = 20};

// Each field name is paired with the label used in problem messages.
constexpr api::Field kContainerType{"containerType", "所属类型"};
constexpr api::Field kContainerId{"containerId", "所属案件或工作区"};

// A container named by the body or the query.
template <class Reader>
std::optional<Container> readContainer(Reader& in, api::Field typeField, api::Field idField) {
    // Both fields are required, with the type limited to matter or workspace. If either is missing
    // the result is empty, and callers dereference it only after finish().
    auto type = in.choice(typeField, {"matter", "workspace"}, true);
    auto id = in.text(idField, kId, true);
    if (!type || !id) return std::nullopt;
    return Container{*type, *id};
}

// The body's `to`: { type, id }.
Container readTarget(const json& body) {
    // The to object is required and read with its own field names and labels; finish() runs on the
    // outer body before target is dereferenced.
    BodyReader in(body);
    std::optional<Container> target;
    in.object({"to", "目标位置"}, [&](BodyReader& to) {
        target = readContainer(to, {"type", "目标类型"}, {"id", "目标案件或工作区"});
    }, true);
    in.finish();
    return *target;
}

}  // namespace

api::RouteTable routes(MaterialStore& store) {
    api::RouteTable table;
    table.add(api::op::main_materials_list, [&store](Call& call) {
        api::QueryReader in(call);
        auto container = readContainer(in, kContainerType, kContainerId);
        auto page = in.page(100);
        in.finish();
        return api::ok(store.list(call.tenant().tenantId, *container, page));
    });
    table.add(api::op::main_materials_attach, [&store](Call& call) {
        BodyReader in(call.object());
        auto container = readContainer(in, kContainerType, kContainerId);
        auto fileId = in.text({"fileId", "文件"}, kId);
        // A missing title goes to the store as empty, and the store then uses the file's name.
        auto title = in.optionalText(kTitleField, kTitle);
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
        // version is required and must lie between 1 and the int32 maximum; the store compares it
        // with the row's own version to refuse a stale edit.
        auto version = in.integer(api::kVersionField, 1, std::numeric_limits<std::int32_t>::max());
        changes.title = in.optionalText(kTitleField, kTitle);
        // An explicit null sets category to an empty inner optional, which the store writes as no
        // override and so clears it. An absent member leaves category unset, and the override
        // stays as it is.
        if (body.contains("category") && body["category"].is_null()) {
            changes.category = std::optional<std::string>();
        } else if (auto category = in.optionalText({"category", "分类"}, kCategory)) {
            changes.category = category;
        }
        changes.pinned = in.boolean({"pinned", "置顶"}, false);
        // Any member other than the four read here is reported as unknown.
        for (const auto& [name, value] : body.items()) {
            if (name != "version" && name != "title" && name != "category" && name != "pinned") {
                in.problem(name, api::says::unknownMember(name));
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
        auto force = in.boolean({"force", "重新分析"}, false);
        in.finish();
        // force is false unless the body sets it; true re-runs the analysis even when one already
        // exists.
        return api::ok(store.analyse(call.tenant().tenantId, call.param("materialId"), force.value_or(false)));
    });
    table.add(api::op::main_materials_copy, [&store](Call& call) {
        // copy answers created for the new material, while move answers ok with the same material
        // in its new container.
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
    // Reports only how far the material's text has got in the search index, and is kept in its own
    // table under the ai operation name.
    table.add(api::op::ai_materialIndex, [&store](Call& call) {
        return api::ok(store.indexStatus(call.tenant().tenantId, call.param("materialId")));
    });
    return table;
}

}  // namespace tavio::materials
