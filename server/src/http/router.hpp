#pragma once
// The API of every service: one route table per service group, each route naming its
// operation, method, path template and who may call it. The router matches a request,
// authenticates the bearer token, checks tenant membership on tenant paths, reads the JSON
// body, replays idempotent repeats, runs the handler and turns failures into answer bodies.
//
// A service plugs in as one table (see iam/routes.cpp):
//   route.name = "main.listMatters"; route.method = Method::Get; route.path = "/matters";
//   route.tenantScoped = true;  // under /api/main/tenants/{tenantId}; membership checked first
//   route.handler = [&](Call& call) { return ok(pageBody(readPage(call), rows, total)); };
// Handlers throw ApiError for every failure (ApiError::validation from a BodyReader,
// ApiError::staleVersion on a version mismatch), look tenant objects up by the path's tenant
// and id together (so another tenant's object answers 404), and set idempotencyMember on
// repeatable creations. Every route must be an operation of contract/operations.json.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/call.hpp"
#include "http/idempotency.hpp"
#include "http/message.hpp"

namespace tavio::http {

enum class Access {
    Public,  // anyone; a token, when sent, is ignored
    User,    // a valid bearer token
    Member,  // a valid token and membership of the path's {tenantId}
};

using Handler = std::function<Response(Call&)>;

inline constexpr std::size_t kDefaultBodyLimit = 1 << 20;

struct Route {
    std::string name;    // the operation, e.g. "iam.login"
    Method method;
    std::string path;    // inside the service, e.g. "/users/me"; tenant routes without their prefix
    Access access = Access::User;
    bool tenantScoped = false;  // served under "/tenants/{tenantId}" (implies Access::Member)
    Handler handler;
    std::size_t bodyLimit = kDefaultBodyLimit;
    // The body member that makes a repeat answer the first result ("idempotencyKey", "requestId").
    std::string idempotencyMember;
    // The handler reads the body as it came (an upload form); it is not parsed as JSON.
    bool rawBody = false;
};

struct ServiceRoutes {
    std::string service;  // "iam", "main", "ai", "knowledge"
    std::vector<Route> routes;
};

// Who the bearer token belongs to, and what the user may do in a tenant. The accounts
// service implements it; the router asks on every request.
class Authenticator {
public:
    virtual ~Authenticator() = default;
    virtual std::optional<Principal> authenticate(std::string_view token) = 0;
    virtual std::optional<Membership> membership(const Principal& user, std::string_view tenantId) = 0;
};

// A JSON answer.
Response reply(int status, const nlohmann::json& body);
inline Response ok(const nlohmann::json& body) { return reply(200, body); }
inline Response created(const nlohmann::json& body) { return reply(201, body); }

class Router {
public:
    Router(Authenticator& auth, IdempotencyStore& idempotency);
    ~Router();

    // Adds a service's table; a route whose method and full path repeat another is refused.
    void add(ServiceRoutes table);

    // The whole path template of a route, e.g. "/api/main/tenants/{tenantId}/matters".
    static std::string fullPath(std::string_view service, const Route& route);

    struct Listed {
        std::string service;
        const Route* route;
    };
    std::vector<Listed> routes() const;

    bool handles(std::string_view path) const { return path.starts_with("/api/"); }
    // The body limit of the route a request would reach (the default when none matches).
    std::size_t bodyLimit(Method method, std::string_view path) const;
    Response dispatch(const Request& request);

private:
    struct Compiled;
    struct Match;
    std::optional<Match> match(Method method, std::string_view path, bool& pathKnown) const;
    Response run(const Compiled& route, Call& call);

    Authenticator& auth_;
    IdempotencyStore& idempotency_;
    std::vector<std::unique_ptr<Compiled>> compiled_;
};

}  // namespace tavio::http
