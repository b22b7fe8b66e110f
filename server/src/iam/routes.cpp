#include "iam/routes.hpp"

#include "api/api_error.hpp"
#include "api/paging.hpp"
#include "api/validation.hpp"
#include "iam/password_rule.hpp"

namespace tavio::iam {

using api::Access;
using api::BodyReader;
using api::Call;
namespace op = api::op;
using api::Response;
using nlohmann::json;

namespace {
constexpr api::TextRule kPassword{.minLength = 8, .maxLength = 128, .trim = false};
constexpr api::TextRule kCode{.minLength = 1, .maxLength = 64};
constexpr api::TextRule kId{.minLength = 1, .maxLength = 64};
constexpr api::TextRule kTenantName{.minLength = 1, .maxLength = 60};
// Sign-in and registration, before anyone is signed in; repeatable creations.
const api::RouteOptions kPublic{.access = Access::Public};
const api::RouteOptions kIdempotent{.idempotencyMember = "idempotencyKey"};
constexpr api::Field kEmail{"email", "邮箱"};
constexpr api::Field kPasswordField{"password", "密码"};
constexpr api::Field kMethod{"method", "登录方式"};
constexpr api::Field kVerificationId{"verificationId", "验证编号"};
constexpr api::Field kCodeField{"code", "验证码"};
constexpr api::Field kPurpose{"purpose", "验证码用途"};
constexpr api::Field kInvitationCode{"token", "邀请码"};
constexpr api::Field kTenantNameField{"name", "团队名称"};
constexpr api::Field kRole{"role", "角色"};
constexpr api::Field kProfileMembers[] = {
    {"name", "姓名"}, {"firm", "执业机构"}, {"licenseNo", "执业证号"}, {"phone", "手机号"}, {"title", "职务"}};
// A new password: its length, then the rule against blank and common ones.
std::optional<std::string> newPassword(BodyReader& in) {
    auto password = in.text(kPasswordField, kPassword);
    if (!password) return std::nullopt;
    if (auto weakness = passwordWeakness(*password)) {
        in.problem(kPasswordField.name, *weakness);
        return std::nullopt;
    }
    return password;
}
}  // namespace

api::RouteTable routes(Accounts& accounts, Tenants& tenants) {
    api::RouteTable table;
    // Sessions.
    table.add(op::iam_login, kPublic, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email(kEmail);
        in.choice(kMethod, {"password"});
        auto password = in.text(kPasswordField, {.minLength = 1, .maxLength = 128, .trim = false});
        in.finish();
        return api::ok(accounts.login(*email, *password, call.request.remoteAddress));
    });
    table.add(op::iam_logout, [&](Call& call) {
        accounts.logout(call.user());
        return Response::noContent();
    });

    // The current user.
    table.add(op::iam_me, [&](Call& call) { return api::ok(accounts.me(call.user().userId)); });
    table.add(op::iam_myTenants, [&](Call& call) { return api::ok(tenants.myTenants(call.user())); });
    table.add(op::iam_setProfile, [&](Call& call) {
        BodyReader in(call.object());
        json changes = json::object();
        for (const auto& field : kProfileMembers) {
            std::string member(field.name);
            if (call.object().contains(member) && call.object()[member].is_null()) {
                changes[member] = nullptr;
            } else if (auto value = in.optionalText(field, {.minLength = 0, .maxLength = 100})) {
                // An empty text clears the member, like null.
                changes[member] = value->empty() ? json(nullptr) : json(*value);
            }
        }
        auto version = in.version();
        in.finish();
        return api::ok(accounts.updateProfile(call.user().userId, changes, version));
    });
    table.add(op::iam_setPassword, [&](Call& call) {
        BodyReader in(call.object());
        auto verificationId = in.text(kVerificationId, kId);
        auto code = in.text(kCodeField, kCode);
        auto password = newPassword(in);
        in.finish();
        accounts.changePassword(call.user(), *verificationId, *code, *password);
        return Response::noContent();
    });

    // Registration and reset, before anyone is signed in.
    table.add(op::iam_requestEmailCode, kPublic, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email(kEmail);
        auto purpose = in.choice(kPurpose, {"registration", "password"});
        in.finish();
        return api::created(accounts.requestCode(*email, *purpose));
    });
    table.add(op::iam_register, kPublic, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email(kEmail);
        auto verificationId = in.text(kVerificationId, kId);
        auto code = in.text(kCodeField, kCode);
        auto password = newPassword(in);
        in.finish();
        return api::created(accounts.registerUser(*email, *verificationId, *code, *password));
    });
    table.add(op::iam_resetPassword, kPublic, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email(kEmail);
        auto verificationId = in.text(kVerificationId, kId);
        auto code = in.text(kCodeField, kCode);
        auto password = newPassword(in);
        in.finish();
        accounts.resetPassword(*email, *verificationId, *code, *password);
        return Response::noContent();
    });

    // Memberships and roles.
    table.add(op::iam_acceptInvitation, [&](Call& call) {
        BodyReader in(call.object());
        auto token = in.text(kInvitationCode, {.minLength = 1, .maxLength = 200});
        in.finish();
        return api::ok(tenants.acceptInvitation(call.user(), *token));
    });
    table.add(op::iam_roles, [](Call&) {
        return api::ok(json::array({{{"role", "owner"}, {"name", "所有者"}},
                                     {{"role", "admin"}, {"name", "管理员"}},
                                     {{"role", "member"}, {"name", "成员"}}}));
    });
    table.add(op::iam_tenantAccess, [&](Call& call) { return api::ok(tenants.access(call.tenant())); });

    // Tenants.
    table.add(op::iam_tenants_create, kIdempotent, [&](Call& call) {
        BodyReader in(call.object());
        auto name = in.text(kTenantNameField, kTenantName);
        in.finish();
        return api::created(tenants.create(call.user(), *name));
    });
    table.add(op::iam_tenants_get, [&](Call& call) { return api::ok(tenants.get(call.tenant())); });
    table.add(op::iam_tenants_rename, [&](Call& call) {
        BodyReader in(call.object());
        auto name = in.text(kTenantNameField, kTenantName);
        auto version = in.version();
        in.finish();
        return api::ok(tenants.rename(call.tenant(), *name, version));
    });
    table.add(op::iam_tenants_listMembers,
              [&](Call& call) { return api::ok(tenants.listMembers(call.tenant(), api::readPage(call))); });
    table.add(op::iam_tenants_setMemberRole, [&](Call& call) {
        BodyReader in(call.object());
        auto role = in.choice(kRole, {"admin", "member"});
        in.finish();
        return api::ok(tenants.setMemberRole(call.user(), call.tenant(), call.param("userId"), *role));
    });
    table.add(op::iam_tenants_removeMember, [&](Call& call) {
        tenants.removeMember(call.user(), call.tenant(), call.param("userId"));
        return Response::noContent();
    });
    table.add(op::iam_tenants_listInvitations,
              [&](Call& call) { return api::ok(tenants.listInvitations(call.tenant(), api::readPage(call))); });
    table.add(op::iam_tenants_invite, kIdempotent, [&](Call& call) {
        BodyReader in(call.object());
        auto email = in.email(kEmail);
        in.finish();
        return api::created(tenants.invite(call.user(), call.tenant(), *email));
    });
    table.add(op::iam_tenants_revokeInvitation, [&](Call& call) {
        tenants.revokeInvitation(call.tenant(), call.param("invitationId"));
        return Response::noContent();
    });
    return table;
}

}  // namespace tavio::iam
