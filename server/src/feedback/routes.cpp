/*
 * Builds the feedback route table over one FeedbackStore. The create handler reads and checks a
 * category, the text and an optional page reference from the body, then answers 201 with what the
 * store returns. The list handler reads a page and a scope from the query and picks the
 * tenant-wide or the caller-only listing.
 */
#include "feedback/routes.hpp"

#include "api/validation.hpp"

namespace tavio::feedback {

using api::Call;
namespace op = api::op;

api::RouteTable routes(FeedbackStore& store) {
    api::RouteTable table;
    table.add(op::main_feedback_create, {.idempotencyMember = "idempotencyKey"}, [&store](Call& call) {
        api::BodyReader in(call.object());
        auto category = in.choice({"category", "反馈类别"}, {"bug", "suggestion", "content", "other"});
        auto text = in.text({"text", "反馈内容"}, {.minLength = 1, .maxLength = 2000, .multiline = true});
        auto pageRef = in.optionalText({"pageRef", "页面"}, {.maxLength = 200});
        // finish() runs after every field is read; the dereferences of category and text below
        // depend on it having stopped the request when a required field was missing or invalid.
        in.finish();
        // A missing pageRef is stored as the empty string.
        return api::created(store.create(call.tenant(), call.user(), {*category, *text, pageRef.value_or("")}));
    });
    table.add(op::main_feedback_listMine, [&store](Call& call) {
        api::QueryReader in(call);
        auto page = in.page(50);
        auto scope = in.choice({"scope", "范围"}, {"mine", "tenant"}).value_or("mine");
        in.finish();
        // Without a scope the caller's own list is used; only the exact value "tenant" lists the
        // whole tenant.
        if (scope == "tenant") return api::ok(store.listTenant(call.tenant(), page));
        return api::ok(store.listMine(call.tenant(), call.user(), page));
    });
    return table;
}

}  // namespace tavio::feedback
