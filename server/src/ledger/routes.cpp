#include "ledger/routes.hpp"

#include "http/api_error.hpp"

namespace tavio::ledger {

using http::Call;
using http::Method;

http::ServiceRoutes routes(Ledger& ledger) {
    http::ServiceRoutes table{"main", {}};
    auto add = [&](std::string name, Method method, std::string path, http::Handler handler, bool idempotent = false) {
        http::Route route;
        route.name = "main.execution." + name;
        route.method = method;
        route.path = "/matters/{matterId}/execution" + path;
        route.tenantScoped = true;
        route.handler = std::move(handler);
        if (idempotent) route.idempotencyMember = "idempotencyKey";
        table.routes.push_back(std::move(route));
    };
    auto tenant = [](const Call& call) { return call.tenant().tenantId; };
    auto matter = [](const Call& call) { return call.param("matterId"); };
    auto done = [] { return http::Response::noContent(); };

    add("titles.list", Method::Get, "/titles", [&, tenant, matter](Call& c) { return http::ok(ledger.titles(tenant(c), matter(c))); });
    add("titles.create", Method::Post, "/titles",
        [&, tenant, matter](Call& c) { return http::created(ledger.createTitle(tenant(c), matter(c), c.object())); }, true);
    add("titles.update", Method::Patch, "/titles/{titleId}", [&, tenant, matter](Call& c) {
        return http::ok(ledger.updateTitle(tenant(c), matter(c), c.param("titleId"), c.object()));
    });
    add("titles.remove", Method::Delete, "/titles/{titleId}", [&, tenant, matter, done](Call& c) {
        ledger.removeTitle(tenant(c), matter(c), c.param("titleId"));
        return done();
    });
    add("obligations.list", Method::Get, "/obligations",
        [&, tenant, matter](Call& c) { return http::ok(ledger.obligations(tenant(c), matter(c))); });
    add("obligations.create", Method::Post, "/obligations",
        [&, tenant, matter](Call& c) { return http::created(ledger.createObligation(tenant(c), matter(c), c.object())); }, true);
    add("obligations.update", Method::Patch, "/obligations/{obligationId}", [&, tenant, matter](Call& c) {
        return http::ok(ledger.updateObligation(tenant(c), matter(c), c.param("obligationId"), c.object()));
    });
    add("obligations.remove", Method::Delete, "/obligations/{obligationId}", [&, tenant, matter, done](Call& c) {
        ledger.removeObligation(tenant(c), matter(c), c.param("obligationId"));
        return done();
    });
    add("obligations.recalc", Method::Post, "/obligations/{obligationId}/recalc", [&, tenant, matter](Call& c) {
        return http::ok(ledger.recalc(tenant(c), matter(c), c.param("obligationId")));
    });
    add("repayments.list", Method::Get, "/repayments",
        [&, tenant, matter](Call& c) { return http::ok(ledger.repayments(tenant(c), matter(c))); });
    add("repayments.create", Method::Post, "/repayments",
        [&, tenant, matter](Call& c) { return http::created(ledger.createRepayment(tenant(c), matter(c), c.object())); }, true);
    add("repayments.remove", Method::Delete, "/repayments/{repaymentId}", [&, tenant, matter, done](Call& c) {
        ledger.removeRepayment(tenant(c), matter(c), c.param("repaymentId"));
        return done();
    });
    add("summary", Method::Get, "/summary", [&, tenant, matter](Call& c) {
        auto asOf = calculators::todayInChina();
        if (auto text = c.query("asOf"); text && !text->empty()) {
            auto date = calculators::parseCivilDate(*text);
            if (!date) throw http::ApiError::validation({{"asOf", "日期须为 YYYY-MM-DD"}});
            asOf = *date;
        }
        return http::ok(ledger.summary(tenant(c), matter(c), asOf));
    });
    return table;
}

Module::Module(storage::Database& db, matters::MatterDirectory& directory, http::Router& router)
    : ledger_(db, directory) {
    router.add(routes(ledger_));
}

}  // namespace tavio::ledger
