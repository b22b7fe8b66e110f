#include "ledger/routes.hpp"

#include "api/validation.hpp"

namespace tavio::ledger {

using api::Call;
namespace op = api::op;

api::RouteTable routes(Ledger& ledger) {
    api::RouteTable table;
    auto add = [&](const api::Operation& operation, api::Handler handler, bool idempotent = false) {
        table.add(operation, {.idempotencyMember = idempotent ? "idempotencyKey" : ""}, std::move(handler));
    };
    auto tenant = [](const Call& call) { return call.tenant().tenantId; };
    auto matter = [](const Call& call) { return call.param("matterId"); };
    auto done = [] { return api::Response::noContent(); };

    add(op::main_execution_titles_list, [&, tenant, matter](Call& c) { return api::ok(ledger.titles(tenant(c), matter(c))); });
    add(op::main_execution_titles_create,
        [&, tenant, matter](Call& c) { return api::created(ledger.createTitle(tenant(c), matter(c), c.object())); }, true);
    add(op::main_execution_titles_update, [&, tenant, matter](Call& c) {
        return api::ok(ledger.updateTitle(tenant(c), matter(c), c.param("titleId"), c.object()));
    });
    add(op::main_execution_titles_remove, [&, tenant, matter, done](Call& c) {
        ledger.removeTitle(tenant(c), matter(c), c.param("titleId"));
        return done();
    });
    add(op::main_execution_obligations_list,
        [&, tenant, matter](Call& c) { return api::ok(ledger.obligations(tenant(c), matter(c))); });
    add(op::main_execution_obligations_create,
        [&, tenant, matter](Call& c) { return api::created(ledger.createObligation(tenant(c), matter(c), c.object())); }, true);
    add(op::main_execution_obligations_update, [&, tenant, matter](Call& c) {
        return api::ok(ledger.updateObligation(tenant(c), matter(c), c.param("obligationId"), c.object()));
    });
    add(op::main_execution_obligations_remove, [&, tenant, matter, done](Call& c) {
        ledger.removeObligation(tenant(c), matter(c), c.param("obligationId"));
        return done();
    });
    add(op::main_execution_obligations_recalc, [&, tenant, matter](Call& c) {
        return api::ok(ledger.recalc(tenant(c), matter(c), c.param("obligationId")));
    });
    add(op::main_execution_repayments_list,
        [&, tenant, matter](Call& c) { return api::ok(ledger.repayments(tenant(c), matter(c))); });
    add(op::main_execution_repayments_create,
        [&, tenant, matter](Call& c) { return api::created(ledger.createRepayment(tenant(c), matter(c), c.object())); }, true);
    add(op::main_execution_repayments_remove, [&, tenant, matter, done](Call& c) {
        ledger.removeRepayment(tenant(c), matter(c), c.param("repaymentId"));
        return done();
    });
    add(op::main_execution_summary, [&, tenant, matter](Call& c) {
        api::QueryReader in(c);
        auto asOf = in.date({"asOf", "结算日"});
        // The ledger counts from 1900 on; an earlier day is refused, never read as today.
        auto day = asOf ? dates::parseDate(*asOf, dates::kSince1900) : std::nullopt;
        if (asOf && !day) in.problem("asOf", api::says::notDate("结算日"));
        in.finish();
        return api::ok(ledger.summary(tenant(c), matter(c), day.value_or(dates::todayInChina())));
    });
    return table;
}

Module::Module(storage::Database& db, matters::MatterDirectory& directory, api::Router& router)
    : ledger_(db, directory) {
    router.add(routes(ledger_));
}

}  // namespace tavio::ledger
