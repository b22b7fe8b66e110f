/*
 * Compiles each route's path template into segments, matches requests against them, and runs each
 * request through authentication, tenant membership, JSON body parsing and idempotency before the
 * handler. dispatch() is the single entry: any ApiError, StorageFull or other exception raised
 * there or in run() becomes a JSON error answer. run() rethrows ApiError and StorageFull unchanged
 * and turns anything else into a logged 500.
 */
#include "api/router.hpp"

#include <cstdio>
#include <stdexcept>

#include "api/api_error.hpp"
#include "api/url.hpp"
#include "api/validation.hpp"

namespace tavio::api {

// A route with its template split into segments; literals counts the non-parameter segments and
// decides between two routes that both fit a path.
struct Router::Compiled {
    Route route;
    // Each segment: literal text, or a parameter name when isParam.
    struct Segment {
        std::string text;
        bool isParam;
    };
    std::vector<Segment> segments;
    int literals = 0;
};

// The chosen route plus the decoded values of its parameter segments, in path order.
struct Router::Match {
    const Compiled* route;
    std::vector<std::pair<std::string, std::string>> params;
};

// Invalid UTF-8 inside strings is replaced while dumping instead of throwing, so a bad stored byte
// cannot turn an answer into an exception.
Response reply(int status, const nlohmann::json& body) {
    return Response::json(status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {
// How long a refusal for asking too often is held back before it is sent.
constexpr std::chrono::milliseconds kRateLimitHoldBack{1000};

Response errorResponse(const ApiError& error) {
    auto response = reply(error.status(), error.body());
    // Only 429 answers are held back, by kRateLimitHoldBack (one second); every other status goes
    // out at once.
    if (error.status() == 429) response.holdBack = kRateLimitHoldBack;
    return response;
}

// The scheme is compared without regard to case, so "bearer abc" and "BEARER abc" both give "abc".
// A header of only "Bearer " or shorter gives empty, which dispatch answers with 401. The result
// points into the request's header value.
std::string_view bearerToken(const Request& request) {
    std::string_view value = request.header("authorization");
    constexpr std::string_view scheme = "Bearer ";
    if (value.size() <= scheme.size()) return {};
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char a = value[i], b = scheme[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return {};
    }
    value.remove_prefix(scheme.size());
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return value;
}

// Only the media type before any ';' counts, compared in lower case: "Application/JSON;
// charset=utf-8" and "application/problem+json" pass, while "text/plain" does not.
bool isJsonType(std::string_view contentType) {
    auto semicolon = contentType.find(';');
    auto type = contentType.substr(0, semicolon);
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    std::string lower(type);
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower == "application/json" || (lower.starts_with("application/") && lower.ends_with("+json"));
}
}  // namespace

Router::Router(Authenticator& auth, IdempotencyStore& idempotency) : auth_(auth), idempotency_(idempotency) {}
Router::~Router() = default;

// A path containing "{tenantId}" defaults to Access::Member and any other to Access::User; an
// access given in options overrides either.
void RouteTable::add(const Operation& operation, RouteOptions options, Handler handler) {
    bool member = operation.path.find("{tenantId}") != std::string_view::npos;
    routes_.push_back(Route{.operation = &operation,
                            .access = options.access.value_or(member ? Access::Member : Access::User),
                            .handler = std::move(handler),
                            .idempotencyMember = std::move(options.idempotencyMember),
                            .bodyLimit = options.bodyLimit,
                            .rawBody = options.rawBody});
}

void Router::add(RouteTable table) {
    for (auto& route : table.routes()) {
        auto compiled = std::make_unique<Compiled>();
        for (auto segment : splitPath(route.operation->path)) {
            // A segment is a parameter only when braces enclose a name, so "{}" stays a literal.
            // The braces are stripped to leave the parameter name.
            bool isParam = segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
            compiled->segments.push_back(
                {std::string(isParam ? segment.substr(1, segment.size() - 2) : segment), isParam});
            if (!isParam) ++compiled->literals;
        }
        bool hasTenant = false;
        for (const auto& s : compiled->segments) hasTenant = hasTenant || (s.isParam && s.text == "tenantId");
        // dispatch reads the tenantId parameter to check membership, so a Member route without it
        // is refused when added, not on a request.
        if (route.access == Access::Member && !hasTenant) {
            throw std::logic_error("member route without {tenantId}: " + std::string(route.operation->name));
        }
        // Routes clash when they share a method and have parameters in the same positions and
        // equal literals elsewhere. Parameter names do not count, so "/a/{x}" and "/a/{y}" clash,
        // while "/a/me" and "/a/{id}" do not.
        for (const auto& other : compiled_) {
            if (other->route.operation->method != route.operation->method ||
                other->segments.size() != compiled->segments.size()) {
                continue;
            }
            bool same = true;
            for (std::size_t i = 0; i < other->segments.size() && same; ++i) {
                const auto& a = other->segments[i];
                const auto& b = compiled->segments[i];
                same = a.isParam == b.isParam && (a.isParam || a.text == b.text);
            }
            if (same) {
                throw std::logic_error("two routes for one path: " + std::string(other->route.operation->name) + ", " +
                                       std::string(route.operation->name));
            }
        }
        // The route is moved out of the table only after both checks pass; routes from the same
        // table that were already compiled stay in compiled_ when a later one throws.
        compiled->route = std::move(route);
        compiled_.push_back(std::move(compiled));
    }
}

// Each pointer stays valid as more tables are added, because every Compiled lives behind its own
// unique_ptr.
std::vector<const Route*> Router::routes() const {
    std::vector<const Route*> list;
    for (const auto& c : compiled_) list.push_back(&c->route);
    return list;
}

// pathKnown becomes true when any route's segments fit, whatever that route's method, which lets
// dispatch answer 405 instead of 404.
std::optional<Router::Match> Router::match(Method method, std::string_view path, bool& pathKnown) const {
    pathKnown = false;
    auto raw = splitPath(path);
    std::vector<std::optional<std::string>> decoded;
    decoded.reserve(raw.size());
    // Each segment is decoded once, up front. A failed decode is kept as nullopt so that no route
    // can fit that path.
    for (auto segment : raw) decoded.push_back(percentDecode(segment));

    const Compiled* best = nullptr;
    for (const auto& c : compiled_) {
        if (c->segments.size() != raw.size()) continue;
        bool fits = true;
        for (std::size_t i = 0; i < raw.size() && fits; ++i) {
            // An empty or undecodable segment fits nothing, whether parameter or literal; literals
            // are compared with the decoded text.
            if (!decoded[i] || decoded[i]->empty()) fits = false;
            else if (!c->segments[i].isParam) fits = *decoded[i] == c->segments[i].text;
        }
        if (!fits) continue;
        pathKnown = true;
        // HEAD is answered by the GET route.
        Method served = c->route.operation->method;
        bool methodFits = served == method || (method == Method::Head && served == Method::Get);
        if (!methodFits) continue;
        // A literal segment wins over a parameter ("/users/me" over "/users/{id}").
        if (!best || c->literals > best->literals) best = c.get();
    }
    if (!best) return std::nullopt;
    Match m{best, {}};
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (best->segments[i].isParam) m.params.emplace_back(best->segments[i].text, *decoded[i]);
    }
    return m;
}

std::size_t Router::bodyLimit(Method method, std::string_view path) const {
    bool known = false;
    auto m = match(method, path, known);
    // An unmatched method or path gets kDefaultBodyLimit, 1 << 20 bytes.
    return m ? m->route->route.bodyLimit : kDefaultBodyLimit;
}

Response Router::dispatch(const Request& request) {
    try {
        bool pathKnown = false;
        auto m = match(request.method, request.path, pathKnown);
        if (!m) {
            // 405 only when the path fits some route but none of them serves this method.
            if (pathKnown) throw ApiError(405, "METHOD_NOT_ALLOWED", "不支持该请求方法");
            throw ApiError::notFound();
        }
        const Compiled& route = *m->route;
        Call call{request, std::move(m->params), parseQuery(request.query), nullptr, std::nullopt, std::nullopt};

        // Public routes skip authentication, so call.principal stays empty for them and any
        // idempotency key is scoped to an empty user id.
        if (route.route.access != Access::Public) {
            auto token = bearerToken(request);
            if (token.empty()) throw ApiError::unauthorized("请先登录");
            call.principal = auth_.authenticate(token);
            if (!call.principal) throw ApiError::unauthorized();
        }
        if (route.route.access == Access::Member) {
            // call.principal is always set here, because every Member route went through the
            // non-Public branch above.
            call.membership = auth_.membership(*call.principal, call.param("tenantId"));
            // Another tenant's paths look exactly like paths that do not exist.
            if (!call.membership) throw ApiError::notFound();
        }
        // Raw-body routes get the bytes untouched. An empty body is never parsed, so call.body
        // keeps its default value and is not an object.
        if (!request.body.empty() && !route.route.rawBody) {
            if (!isJsonType(request.header("content-type"))) {
                throw ApiError(415, "UNSUPPORTED_MEDIA_TYPE", "请求内容必须是 JSON");
            }
            // A NUL would end the text some readers see while the parser reads on; refuse it.
            if (request.body.find('\0') != std::string::npos) {
                throw ApiError(400, "INVALID_JSON", "请求内容不是合法的 JSON");
            }
            // With exceptions turned off, parse returns a discarded value on bad JSON instead of
            // throwing.
            call.body = nlohmann::json::parse(request.body, nullptr, false);
            if (call.body.is_discarded()) throw ApiError(400, "INVALID_JSON", "请求内容不是合法的 JSON");
        }
        return run(route, call);
    } catch (const ApiError& error) {
        return errorResponse(error);
    } catch (const storage::StorageFull& error) {
        std::fprintf(stderr, "tavio-server: %s\n", error.what());
        // A full store answers 507, so a client can tell it apart from other failures.
        return errorResponse(ApiError(507, "STORAGE_FULL", "存储空间不足，请清理磁盘后重试"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavio-server: request failed: %s\n", error.what());
        // Any other exception is logged with its message and answered with a generic 500 that
        // reveals nothing of it.
        return errorResponse(ApiError(500, "INTERNAL_ERROR", "服务暂时不可用，请稍后再试"));
    }
}

Response Router::run(const Compiled& route, Call& call) {
    std::optional<IdempotencyStore::Key> key;
    const auto& member = route.route.idempotencyMember;
    // A key is taken only when the route names a member and the body holds it as a non-empty
    // string; a missing, empty or non-string member runs the handler with no replay.
    if (!member.empty() && call.body.is_object()) {
        auto it = call.body.find(member);
        if (it != call.body.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
            const auto& text = it->get_ref<const std::string&>();
            // More than 200 bytes is refused before the store is touched.
            if (text.size() > 200) throw ApiError::validation({{member, says::tooLong("幂等键", 200)}});
            // The scope joins operation and tenant, as in "main.createMatter@t1", so the same key
            // under another operation or tenant is a separate entry.
            std::string scope(route.route.operation->name);
            if (call.membership) scope += "@" + call.membership->tenantId;
            key = IdempotencyStore::Key{call.principal ? call.principal->userId : "", scope, text};
        }
    }
    auto handle = [&] { return route.route.handler(call); };
    try {
        return key ? idempotency_.once(*key, handle) : handle();
    } catch (const ApiError&) {
        throw;
    } catch (const storage::StorageFull&) {
        throw;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavio-server: %s failed: %s\n", std::string(route.route.operation->name).c_str(),
                     error.what());
        throw ApiError(500, "INTERNAL_ERROR", "服务暂时不可用，请稍后再试");
    }
}

}  // namespace tavio::api
