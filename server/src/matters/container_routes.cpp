#include "matters/container_routes.hpp"

namespace tavio::matters {

using http::Call;
using http::Method;

void addContainerRoutes(http::ServiceRoutes& table, Parties& parties, Notes& notes, WorkRecords& records) {
    struct Kind {
        const char* kind;
        const char* prefix;
        const char* param;
    };
    for (Kind k : {Kind{"matter", "/matters/{matterId}", "matterId"}, Kind{"workspace", "/workspaces/{workspaceId}", "workspaceId"}}) {
        std::string kind = k.kind, param = k.param, prefix = k.prefix;
        auto ref = [kind, param](const Call& call) { return ContainerRef{call.tenant().tenantId, kind, call.param(param)}; };
        auto add = [&](std::string name, Method method, std::string path, http::Handler handler, bool idempotent = false) {
            http::Route route;
            route.name = "main.container." + name;
            route.method = method;
            route.path = prefix + path;
            route.tenantScoped = true;
            route.handler = std::move(handler);
            if (idempotent) route.idempotencyMember = "idempotencyKey";
            table.routes.push_back(std::move(route));
        };
        add("parties.list", Method::Get, "/parties", [&parties, ref](Call& call) { return http::ok(parties.list(ref(call))); });
        add("parties.create", Method::Post, "/parties",
            [&parties, ref](Call& call) { return http::created(parties.create(ref(call), call.object())); }, true);
        add("parties.update", Method::Patch, "/parties/{partyId}", [&parties, ref](Call& call) {
            return http::ok(parties.update(ref(call), call.param("partyId"), call.object()));
        });
        add("parties.remove", Method::Delete, "/parties/{partyId}", [&parties, ref](Call& call) {
            parties.remove(ref(call), call.param("partyId"));
            return http::Response::noContent();
        });
        add("parties.extract", Method::Post, "/parties/extract",
            [&parties, ref](Call& call) { return http::ok(parties.extract(ref(call), call.object())); });
        add("parties.reorder", Method::Post, "/parties/reorder",
            [&parties, ref](Call& call) { return http::ok(parties.reorder(ref(call), call.object())); });

        add("notes.list", Method::Get, "/notes",
            [&notes, ref](Call& call) { return http::ok(notes.list(ref(call), http::readPage(call))); });
        add("notes.create", Method::Post, "/notes",
            [&notes, ref](Call& call) { return http::created(notes.create(ref(call), call.user(), call.object())); }, true);
        add("notes.update", Method::Patch, "/notes/{noteId}", [&notes, ref](Call& call) {
            return http::ok(notes.update(ref(call), call.param("noteId"), call.object()));
        });
        add("notes.remove", Method::Delete, "/notes/{noteId}", [&notes, ref](Call& call) {
            notes.remove(ref(call), call.param("noteId"));
            return http::Response::noContent();
        });

        add("records.list", Method::Get, "/records",
            [&records, ref](Call& call) { return http::ok(records.list(ref(call), http::readPage(call))); });
        add("records.summary", Method::Get, "/records/summary",
            [&records, ref](Call& call) { return http::ok(records.summary(ref(call))); });
        add("records.create", Method::Post, "/records",
            [&records, ref](Call& call) { return http::created(records.create(ref(call), call.user(), call.object())); }, true);
        add("records.update", Method::Patch, "/records/{recordId}", [&records, ref](Call& call) {
            return http::ok(records.update(ref(call), call.param("recordId"), call.object()));
        });
        add("records.remove", Method::Delete, "/records/{recordId}", [&records, ref](Call& call) {
            records.remove(ref(call), call.param("recordId"));
            return http::Response::noContent();
        });
    }
}

}  // namespace tavio::matters
