/*
 * Maps each intake-draft operation to an IntakeDrafts method, taking tenant, matterId and draftId
 * from the call and passing them on with the user and the JSON body. create and fromChat answer
 * created, and every other operation answers ok. The handlers capture the IntakeDrafts by
 * reference, so it must outlive the table; Module keeps it as a member for that reason.
 */
#include "intake/routes.hpp"

namespace tavio::intake {

using api::Call;
namespace op = api::op;

api::RouteTable routes(IntakeDrafts& d) {
    api::RouteTable table;
    // These return references into the call, valid only while that call is handled.
    auto tenant = [](const Call& call) -> const std::string& { return call.tenant().tenantId; };
    auto matter = [](const Call& call) -> const std::string& { return call.param("matterId"); };
    auto draft = [](const Call& call) -> const std::string& { return call.param("draftId"); };

    table.add(op::main_intakeDrafts_list,
              [&d, tenant, matter](Call& call) { return api::ok(d.list(tenant(call), matter(call), api::readPage(call))); });
    table.add(op::main_intakeDrafts_create, [&d, tenant, matter](Call& call) {
        return api::created(d.create(tenant(call), matter(call), call.user().userId, call.object()));
    });
    // fromChat is the one operation given options: no access value and idempotencyKey named as the
    // body member used for idempotency.
    table.add(op::main_intakeDrafts_fromChat, {.access = std::nullopt, .idempotencyMember = "idempotencyKey"},
              [&d, tenant, matter](Call& call) {
                  return api::created(d.fromChat(tenant(call), matter(call), call.user().userId, call.object()));
              });
    table.add(op::main_intakeDrafts_get,
              [&d, tenant, matter, draft](Call& call) { return api::ok(d.get(tenant(call), matter(call), draft(call))); });
    table.add(op::main_intakeDrafts_extract, [&d, tenant, matter, draft](Call& call) {
        return api::ok(d.extract(tenant(call), matter(call), draft(call), call.object()));
    });
    table.add(op::main_intakeDrafts_patch, [&d, tenant, matter, draft](Call& call) {
        return api::ok(d.patch(tenant(call), matter(call), draft(call), call.object()));
    });
    table.add(op::main_intakeDrafts_preview, [&d, tenant, matter, draft](Call& call) {
        // Preview needs only the user id, while confirm receives the whole principal.
        return api::ok(d.preview(tenant(call), matter(call), draft(call), call.user().userId));
    });
    table.add(op::main_intakeDrafts_confirm, [&d, tenant, matter, draft](Call& call) {
        return api::ok(d.confirm(tenant(call), matter(call), draft(call), call.user(), call.object()));
    });
    table.add(op::main_intakeDrafts_discard, [&d, tenant, matter, draft](Call& call) {
        return api::ok(d.discard(tenant(call), matter(call), draft(call), call.object()));
    });
    return table;
}

}  // namespace tavio::intake
