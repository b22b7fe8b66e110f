/*
 * Registers one route per container operation for each container kind. addKind binds each
 * operation to a handler that builds the ContainerRef from the tenant, the kind and that kind's
 * path parameter, then forwards the body to Parties, Notes or WorkRecords and wraps the result as
 * a 200, 201 or 204 answer. Both kinds share the same service objects, which the handlers hold by
 * reference, so these objects must outlive the route table. Only the three create routes carry the
 * idempotency option.
 */
#include "matters/container_routes.hpp"

namespace tavio::matters {

using api::Call;
namespace op = api::op;

namespace {
// The operations of one container kind.
struct KindOperations {
    // The kind written into every ContainerRef and the path parameter that holds the container's
    // id, such as "matter" and "matterId".
    const char* kind;
    const char* param;
    // References to the operation descriptors; addContainerRoutes fills them from op in this
    // member order, so adding an operation means adding it here and to both aggregate lists below.
    const api::Operation &partiesList, &partiesCreate, &partiesUpdate, &partiesRemove, &partiesExtract, &partiesReorder;
    const api::Operation &notesList, &notesCreate, &notesUpdate, &notesRemove;
    const api::Operation &recordsList, &recordsSummary, &recordsCreate, &recordsUpdate, &recordsRemove;
};

// Adds fifteen routes for one kind: six for parties, four for notes and five for work records.
void addKind(api::RouteTable& table, const KindOperations& k, Parties& parties, Notes& notes, WorkRecords& records) {
    // Copies the two C strings into std::string so each handler lambda owns its values by capture.
    std::string kind = k.kind, param = k.param;
    // The container id comes from the kind's path parameter and the tenant from the call, so a
    // route never builds a reference from a body member.
    auto ref = [kind, param](const Call& call) { return ContainerRef{call.tenant().tenantId, kind, call.param(param)}; };
    // Create routes name the body member "idempotencyKey" for the router's idempotency handling;
    // updates, removals, extraction and reordering go without it.
    const api::RouteOptions idempotent{.idempotencyMember = "idempotencyKey"};

    // Lists of parties are not paged; notes and records below read paging from the call with
    // api::readPage.
    table.add(k.partiesList, [&parties, ref](Call& call) { return api::ok(parties.list(ref(call))); });
    table.add(k.partiesCreate, idempotent,
              [&parties, ref](Call& call) { return api::created(parties.create(ref(call), call.object())); });
    table.add(k.partiesUpdate, [&parties, ref](Call& call) {
        return api::ok(parties.update(ref(call), call.param("partyId"), call.object()));
    });
    // The removal's result is not used; a successful removal answers 204 with no body.
    table.add(k.partiesRemove, [&parties, ref](Call& call) {
        parties.remove(ref(call), call.param("partyId"));
        return api::Response::noContent();
    });
    table.add(k.partiesExtract, [&parties, ref](Call& call) { return api::ok(parties.extract(ref(call), call.object())); });
    table.add(k.partiesReorder, [&parties, ref](Call& call) { return api::ok(parties.reorder(ref(call), call.object())); });

    table.add(k.notesList, [&notes, ref](Call& call) { return api::ok(notes.list(ref(call), api::readPage(call))); });
    // Notes and records take the calling user on create, while parties do not.
    table.add(k.notesCreate, idempotent,
              [&notes, ref](Call& call) { return api::created(notes.create(ref(call), call.user(), call.object())); });
    table.add(k.notesUpdate, [&notes, ref](Call& call) {
        return api::ok(notes.update(ref(call), call.param("noteId"), call.object()));
    });
    table.add(k.notesRemove, [&notes, ref](Call& call) {
        notes.remove(ref(call), call.param("noteId"));
        return api::Response::noContent();
    });

    table.add(k.recordsList, [&records, ref](Call& call) { return api::ok(records.list(ref(call), api::readPage(call))); });
    table.add(k.recordsSummary, [&records, ref](Call& call) { return api::ok(records.summary(ref(call))); });
    table.add(k.recordsCreate, idempotent,
              [&records, ref](Call& call) { return api::created(records.create(ref(call), call.user(), call.object())); });
    table.add(k.recordsUpdate, [&records, ref](Call& call) {
        return api::ok(records.update(ref(call), call.param("recordId"), call.object()));
    });
    table.add(k.recordsRemove, [&records, ref](Call& call) {
        records.remove(ref(call), call.param("recordId"));
        return api::Response::noContent();
    });
}
}  // namespace

// Registers the matter kind and then the workspace kind; the two lists differ only in the kind,
// the parameter name and the _matter or _workspace operations.
void addContainerRoutes(api::RouteTable& table, Parties& parties, Notes& notes, WorkRecords& records) {
    addKind(table,
            {"matter", "matterId", op::main_container_parties_list_matter, op::main_container_parties_create_matter,
             op::main_container_parties_update_matter, op::main_container_parties_remove_matter,
             op::main_container_parties_extract_matter, op::main_container_parties_reorder_matter,
             op::main_container_notes_list_matter, op::main_container_notes_create_matter,
             op::main_container_notes_update_matter, op::main_container_notes_remove_matter,
             op::main_container_records_list_matter, op::main_container_records_summary_matter,
             op::main_container_records_create_matter, op::main_container_records_update_matter,
             op::main_container_records_remove_matter},
            parties, notes, records);
    addKind(table,
            {"workspace", "workspaceId", op::main_container_parties_list_workspace,
             op::main_container_parties_create_workspace, op::main_container_parties_update_workspace,
             op::main_container_parties_remove_workspace, op::main_container_parties_extract_workspace,
             op::main_container_parties_reorder_workspace, op::main_container_notes_list_workspace,
             op::main_container_notes_create_workspace, op::main_container_notes_update_workspace,
             op::main_container_notes_remove_workspace, op::main_container_records_list_workspace,
             op::main_container_records_summary_workspace, op::main_container_records_create_workspace,
             op::main_container_records_update_workspace, op::main_container_records_remove_workspace},
            parties, notes, records);
}

}  // namespace tavio::matters
