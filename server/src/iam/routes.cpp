#include "iam/routes.hpp"

#include <limits>

#include "http/api_error.hpp"
#include "http/paging.hpp"
#include "http/validation.hpp"

namespace tavio::iam {

using http::Access;
using http::BodyReader;
using http::Call;
using http::Method;
using http::Response;
using nlohmann::json;

namespace {
constexpr http::TextRule kPassword{.minLength = 8, .maxLength = 128, .trim = false};
constexpr http::TextRule kCode{.minLength = 1, .maxLength = 64};
constexpr http::TextRule kId{.minLength = 1, .maxLength = 64};
constexpr http::TextRule kTenantName{.minLength = 1, .maxLength = 60};
constexpr const char* kProfileMembers[] = {"name", "firm", "licenseNo", "phone", "title"};

std::optional<std::int64_t> optionalVersion(BodyReader& in) {
    return in.integer("version", 0, std::numeric_limits<std::int32_t>::max(), false);
}
}  // namespace

http::ServiceRoutes routes(Accounts& accounts, Tenants& tenants) {
    http::ServiceRoutes table{"iam", {}};
    auto add = [&](std::string name, Method method, std::string path, Access access, http::Handler handler,
                   std::string idempotencyMember = {}) {
        http::Route route;
        route.name = std::move(name);
        route.method = method;
        route.path = std::move(path);
        route.access = access;
        route.handler = std::move(handler);
        route.idempotencyMember = std::move(idempotencyMember);
        table.routes.push_back(std::move(route));
    };

    // Sessions.
    add("iam.login", Method::Post, "/sessions", Access::Public, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email("email");
        in.choice("method", {"password"});
        auto password = in.text("password", {.minLength = 1, .maxLength = 128, .trim = false});
        in.finish();
        return http::ok(accounts.login(*email, *password));
    });
    add("iam.logout", Method::Delete, "/sessions/current", Access::User, [&](Call& call) {
        accounts.logout(call.user());
        return Response::noContent();
    });

    // The current user.
    add("iam.me", Method::Get, "/users/me", Access::User, [&](Call& call) { return http::ok(accounts.me(call.user().userId)); });
    add("iam.myTenants", Method::Get, "/users/me/tenants", Access::User,
        [&](Call& call) { return http::ok(tenants.myTenants(call.user())); });
    add("iam.setProfile", Method::Put, "/users/me/profile", Access::User, [&](Call& call) {
        BodyReader in(call.object());
        json changes = json::object();
        for (const char* member : kProfileMembers) {
            if (call.object().contains(member) && call.object()[member].is_null()) {
                changes[member] = nullptr;
            } else if (auto value = in.optionalText(member, {.minLength = 0, .maxLength = 100})) {
                // An empty text clears the member, like null.
                changes[member] = value->empty() ? json(nullptr) : json(*value);
            }
        }
        auto version = optionalVersion(in);
        in.finish();
        return http::ok(accounts.updateProfile(call.user().userId, changes, version));
    });
    add("iam.setPassword", Method::Put, "/users/me/password", Access::User, [&](Call& call) {
        BodyReader in(call.object());
        auto verificationId = in.text("verificationId", kId);
        auto code = in.text("code", kCode);
        auto password = in.text("password", kPassword);
        in.finish();
        accounts.changePassword(call.user(), *verificationId, *code, *password);
        return Response::noContent();
    });

    // Registration and reset, before anyone is signed in.
    add("iam.requestEmailCode", Method::Post, "/email-verifications", Access::Public, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email("email");
        auto purpose = in.choice("purpose", {"registration", "password"});
        in.finish();
        return http::created(accounts.requestCode(*email, *purpose));
    });
    add("iam.register", Method::Post, "/users", Access::Public, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email("email");
        auto verificationId = in.text("verificationId", kId);
        auto code = in.text("code", kCode);
        auto password = in.text("password", kPassword);
        in.finish();
        return http::created(accounts.registerUser(*email, *verificationId, *code, *password));
    });
    add("iam.resetPassword", Method::Post, "/users/password-resets", Access::Public, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email("email");
        auto verificationId = in.text("verificationId", kId);
        auto code = in.text("code", kCode);
        auto password = in.text("password", kPassword);
        in.finish();
        accounts.resetPassword(*email, *verificationId, *code, *password);
        return Response::noContent();
    });

    // Memberships and roles.
    add("iam.acceptInvitation", Method::Post, "/users/me/memberships", Access::User, [&](Call& call) {
        BodyReader in(call.object());
        auto token = in.text("token", {.minLength = 1, .maxLength = 200});
        in.finish();
        return http::ok(tenants.acceptInvitation(call.user(), *token));
    });
    add("iam.roles", Method::Get, "/roles", Access::User, [](Call&) {
        return http::ok(json::array({{{"role", "owner"}, {"name", "所有者"}},
                                     {{"role", "admin"}, {"name", "管理员"}},
                                     {{"role", "member"}, {"name", "成员"}}}));
    });
    add("iam.tenantAccess", Method::Get, "/access/tenants/{tenantId}", Access::Member,
        [&](Call& call) { return http::ok(tenants.access(call.tenant())); });

    // Tenants.
    add(
        "iam.tenants.create", Method::Post, "/tenants", Access::User,
        [&](Call& call) {
            BodyReader in(call.object());
            auto name = in.text("name", kTenantName);
            in.finish();
            return http::created(tenants.create(call.user(), *name));
        },
        "idempotencyKey");
    add("iam.tenants.get", Method::Get, "/tenants/{tenantId}", Access::Member,
        [&](Call& call) { return http::ok(tenants.get(call.tenant())); });
    add("iam.tenants.rename", Method::Patch, "/tenants/{tenantId}", Access::Member, [&](Call& call) {
        BodyReader in(call.object());
        auto name = in.text("name", kTenantName);
        auto version = optionalVersion(in);
        in.finish();
        return http::ok(tenants.rename(call.tenant(), *name, version));
    });
    add("iam.tenants.listMembers", Method::Get, "/tenants/{tenantId}/members", Access::Member,
        [&](Call& call) { return http::ok(tenants.listMembers(call.tenant(), http::readPage(call))); });
    add("iam.tenants.setMemberRole", Method::Put, "/tenants/{tenantId}/members/{userId}/role", Access::Member,
        [&](Call& call) {
            BodyReader in(call.object());
            auto role = in.choice("role", {"admin", "member"});
            in.finish();
            return http::ok(tenants.setMemberRole(call.user(), call.tenant(), call.param("userId"), *role));
        });
    add("iam.tenants.removeMember", Method::Delete, "/tenants/{tenantId}/members/{userId}", Access::Member,
        [&](Call& call) {
            tenants.removeMember(call.user(), call.tenant(), call.param("userId"));
            return Response::noContent();
        });
    add("iam.tenants.listInvitations", Method::Get, "/tenants/{tenantId}/invitations", Access::Member,
        [&](Call& call) { return http::ok(tenants.listInvitations(call.tenant(), http::readPage(call))); });
    add(
        "iam.tenants.invite", Method::Post, "/tenants/{tenantId}/invitations", Access::Member,
        [&](Call& call) {
            BodyReader in(call.object());
            auto email = in.email("email");
            in.finish();
            return http::created(tenants.invite(call.user(), call.tenant(), *email));
        },
        "idempotencyKey");
    add("iam.tenants.revokeInvitation", Method::Delete, "/tenants/{tenantId}/invitations/{invitationId}",
        Access::Member, [&](Call& call) {
            tenants.revokeInvitation(call.tenant(), call.param("invitationId"));
            return Response::noContent();
        });
    return table;
}

}  // namespace tavio::iam
