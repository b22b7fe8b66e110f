#include "app/service.hpp"

#include "calculators/routes.hpp"
#include "http/router.hpp"
#include "http/static_files.hpp"
#include "iam/accounts.hpp"
#include "iam/routes.hpp"
#include "iam/schema.hpp"
#include "iam/tenants.hpp"
#include "main/routes.hpp"
#include "resources/embedded.hpp"
#include "storage/database.hpp"
#include "storage/migrations.hpp"

namespace tavio::app {

namespace {
// Every family's tables, in the order their tables depend on each other. Run before any
// service is built; a new family adds its schema here.
const storage::Schema kSchemas[] = {
    http::IdempotencyStore::schema(),
    iam::schema(),
};

std::string databasePath(const std::filesystem::path& dataDir) {
    if (dataDir == ":memory:") return ":memory:";
    std::filesystem::create_directories(dataDir);
    return (dataDir / "tavio-server.db").string();
}
}  // namespace

struct Service::Parts {
    explicit Parts(const ServiceConfig& config)
        : db(databasePath(config.dataDir), kSchemas),
          idempotency(db),
          outbox(config.outbox ? *config.outbox : consoleOutbox),
          accounts(db, outbox, iam::AccountSettings{.passwordCost = config.passwordCost}),
          tenants(db, outbox),
          reference{main::CaseCauseDictionary::loadEmbedded(), main::TrackCatalogue::loadEmbedded()},
          router(accounts, idempotency),
          assets(config.assetsDir) {
        // What the tenant's search finds until matters and documents arrive: the user's
        // tenants and the members of the current tenant.
        search.add({"tenant", "租户", [this](const main::SearchQuery& q) {
                        return tenants.searchTenants(q.call.user(), q.text, q.limit);
                    }});
        search.add({"member", "成员", [this](const main::SearchQuery& q) {
                        return tenants.searchMembers(q.call.tenant().tenantId, q.text, q.limit);
                    }});
        router.add(iam::routes(accounts, tenants));
        router.add(main::routes(reference, search));
        router.add(calculators::routes());
    }

    storage::Database db;
    http::IdempotencyStore idempotency;
    iam::ConsoleOutbox consoleOutbox;
    iam::Outbox& outbox;
    iam::Accounts accounts;
    iam::Tenants tenants;
    main::ReferenceData reference;
    main::Search search;
    http::Router router;
    http::StaticFiles assets;
};

Service::Service(ServiceConfig config) : parts_(std::make_unique<Parts>(config)) {}
Service::~Service() = default;

std::size_t Service::bodyLimit(http::Method method, std::string_view path) const {
    // Only API routes take bodies; pages and assets take none.
    return parts_->router.handles(path) ? parts_->router.bodyLimit(method, path) : 0;
}

http::Response Service::handle(const http::Request& request) {
    if (parts_->router.handles(request.path)) return parts_->router.dispatch(request);
    if (request.path == "/terms" || request.path == "/privacy") {
        if (request.method != http::Method::Get && request.method != http::Method::Head) {
            return http::Response::text(405, "text/plain; charset=utf-8", "不支持该请求方法");
        }
        auto page = resources::embeddedFile("pages" + request.path + ".html");
        return http::Response::text(200, "text/html; charset=utf-8", std::string(page.value_or("")));
    }
    return parts_->assets.serve(request);
}

std::vector<Service::RouteInfo> Service::routeList() const {
    std::vector<RouteInfo> list;
    for (const auto& entry : parts_->router.routes()) {
        const auto& r = *entry.route;
        std::string path = r.tenantScoped ? "/tenants/{tenantId}" + r.path : r.path;
        list.push_back({r.name, std::string(http::methodText(r.method)), path, entry.service, r.tenantScoped});
    }
    return list;
}

}  // namespace tavio::app
