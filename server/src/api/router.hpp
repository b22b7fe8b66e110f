#pragma once
// The API of every route family: one route table per family, each route naming the contract
// operation it serves (its method and path template come from the contract) and who may
// call it. The router matches a request, authenticates the bearer token, checks tenant
// membership on paths with {tenantId}, reads the JSON body, replays idempotent repeats, runs
// the handler and turns failures into answer bodies.
//
// A family plugs in as one table (see iam/routes.cpp):
//   api::RouteTable routes(Matters& matters) {
//       api::RouteTable table;
//       table.add(op::main_listMatters, [&](Call& call) {
//           return api::ok(matters.list(call.tenant(), api::readPage(call)));
//       });
//       table.add(op::main_createMatter, {.idempotencyMember = "idempotencyKey"}, [&](Call& call) { ... });
//       return table;
//   }
// Handlers throw ApiError for every failure (ApiError::validation from a BodyReader or
// QueryReader, ApiError::staleVersion on a version mismatch), look tenant objects up by the
// path's tenant and id together (so another tenant's object answers 404), and name the
// idempotency member of repeatable creations.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/call.hpp"
#include "api/idempotency.hpp"
#include "api/message.hpp"
#include "api/operation.hpp"
#include "api/operations.hpp"

namespace tavio::api {

enum class Access {
    Public,  // anyone; a token, when sent, is ignored
    User,    // a valid bearer token
    Member,  // a valid token and membership of the path's {tenantId}
};

using Handler = std::function<Response(Call&)>;

inline constexpr std::size_t kDefaultBodyLimit = 1 << 20;

// How a route departs from its operation's defaults.
struct RouteOptions {
    // Who may call: by default a signed-in user, and a member of the path's {tenantId} when
    // the path has one. Access::Public for sign-in and registration.
    std::optional<Access> access = std::nullopt;
    // The body member that makes a repeat answer the first result ("idempotencyKey", "requestId").
    std::string idempotencyMember{};
    std::size_t bodyLimit = kDefaultBodyLimit;
    // The handler reads the body as it came (an upload form); it is not parsed as JSON.
    bool rawBody = false;
};

struct Route {
    const Operation* operation;
    Access access;
    Handler handler;
    std::string idempotencyMember{};
    std::size_t bodyLimit;
    bool rawBody;
};

// A family's routes, each naming the contract operation it serves.
class RouteTable {
public:
    void add(const Operation& operation, Handler handler) { add(operation, {}, std::move(handler)); }
    void add(const Operation& operation, RouteOptions options, Handler handler);
    std::vector<Route>& routes() { return routes_; }

private:
    std::vector<Route> routes_;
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

    // Adds a family's table; a route whose method and path repeat another is refused.
    void add(RouteTable table);

    // Every route served, in the order added.
    std::vector<const Route*> routes() const;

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

}  // namespace tavio::api
