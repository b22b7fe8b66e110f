/*
 * Binds each API operation to a CaseProcedure method: the handler reads the tenant, path
 * parameters, query or body from the call, invokes the service and wraps the result as ok, created
 * or no content. Event recording and task creation are registered with an idempotency member
 * naming the request field. Every handler holds a reference to the service, so the service must
 * outlive the returned table.
 */
#include "procedure/routes.hpp"

#include "api/validation.hpp"

namespace tavio::procedure {

using api::Call;
namespace op = api::op;

api::RouteTable routes(CaseProcedure& p) {
    api::RouteTable table;
    // Both helpers return references into the call, valid only while that call is handled.
    auto tenant = [](const Call& call) -> const std::string& { return call.tenant().tenantId; };
    auto matter = [](const Call& call) -> const std::string& { return call.param("matterId"); };

    table.add(op::main_listEvents,
              [&p, tenant, matter](Call& call) { return api::ok(p.listEvents(tenant(call), matter(call), api::readPage(call))); });
    table.add(op::main_recordEvent, {.idempotencyMember = "requestId"}, [&p, tenant, matter](Call& call) {
        return api::created(p.recordEvent(tenant(call), matter(call), call.user().userId, call.object()));
    });
    table.add(op::main_revokeEvent, [&p, tenant, matter](Call& call) {
        return api::ok(p.revokeEvent(tenant(call), matter(call), call.param("eventId")));
    });
    table.add(op::main_listMatterTasks,
              [&p, tenant, matter](Call& call) { return api::ok(p.listMatterTasks(tenant(call), matter(call), api::readPage(call))); });
    table.add(op::main_patchTask, [&p, tenant, matter](Call& call) {
        return api::ok(p.patchTask(tenant(call), matter(call), call.param("taskId"), call.object()));
    });
    table.add(op::main_explainTask, [&p, tenant, matter](Call& call) {
        return api::ok(p.explainTask(tenant(call), matter(call), call.param("taskId")));
    });
    table.add(op::main_listReminders,
              [&p, tenant, matter](Call& call) { return api::ok(p.listReminders(tenant(call), matter(call), api::readPage(call))); });
    table.add(op::main_listTasks, [&p, tenant](Call& call) {
        // All query parameters, the page included, are read before finish is called, and only then
        // does the service run.
        api::QueryReader in(call);
        TaskQuery query{in.date({"from", "起始日"}), in.date({"to", "截止日"}),
                        in.choice({"status", "任务状态"}, {"pending", "done", "dismissed", "cancelled"})};
        auto page = in.page();
        in.finish();
        return api::ok(p.listTasks(tenant(call), query, page));
    });
    table.add(op::main_insights_timeline, [&p, tenant, matter](Call& call) { return api::ok(p.timeline(tenant(call), matter(call))); });
    table.add(op::main_insights_relations, [&p, tenant, matter](Call& call) { return api::ok(p.relations(tenant(call), matter(call))); });
    table.add(op::main_insights_aiSnapshot, [&p, tenant, matter](Call& call) { return api::ok(p.aiSnapshot(tenant(call), matter(call))); });

    // The container's tasks: a matter's manual task is changed at .../manual, a workspace's directly.
    struct Kind {
        const char* kind;
        const char* param;
        const api::Operation& create;
        const api::Operation& update;
        const api::Operation& remove;
    };
    // Registers the same create, update and remove handlers twice, once for matters and once for
    // workspaces, differing only in the container kind and the path parameter holding its id.
    for (const Kind& k : {Kind{"matter", "matterId", op::main_container_tasks_create_matter, op::main_container_tasks_update_matter,
                               op::main_container_tasks_remove_matter},
                          Kind{"workspace", "workspaceId", op::main_container_tasks_create_workspace,
                               op::main_container_tasks_update_workspace, op::main_container_tasks_remove_workspace}}) {
        // The kind and parameter name are copied into strings captured by value, so each ref
        // lambda builds the container reference from its own copy.
        std::string kind = k.kind, param = k.param;
        auto ref = [kind, param](const Call& call) { return matters::ContainerRef{call.tenant().tenantId, kind, call.param(param)}; };
        table.add(k.create, {.idempotencyMember = "idempotencyKey"},
                  [&p, ref](Call& call) { return api::created(p.createTask(ref(call), call.object())); });
        table.add(k.update, [&p, ref](Call& call) { return api::ok(p.updateTask(ref(call), call.param("taskId"), call.object())); });
        table.add(k.remove, [&p, ref](Call& call) {
            p.removeTask(ref(call), call.param("taskId"));
            return api::Response::noContent();
        });
    }
    return table;
}

}  // namespace tavio::procedure
