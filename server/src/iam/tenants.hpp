#pragma once
// Tenants and who belongs to them: the personal space made at registration, team tenants,
// members with their roles, and invitations redeemed with e-mailed codes. Membership is
// checked by the router before any of these runs; the role rules are checked here.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "api/call.hpp"
#include "iam/outbox.hpp"
#include "storage/database.hpp"
#include "storage/paged_list.hpp"

namespace tavio::iam {

class Tenants {
public:
    Tenants(storage::Database& db, Outbox& outbox);

    nlohmann::json myTenants(const api::Principal& user);
    nlohmann::json create(const api::Principal& user, const std::string& name);
    nlohmann::json get(const api::Membership& access);
    nlohmann::json rename(const api::Membership& access, const std::string& name, std::optional<std::int64_t> version);
    nlohmann::json access(const api::Membership& access);

    nlohmann::json listMembers(const api::Membership& access, const storage::Page& page);
    nlohmann::json setMemberRole(const api::Principal& user, const api::Membership& access,
                                 const std::string& memberId, const std::string& role);
    void removeMember(const api::Principal& user, const api::Membership& access, const std::string& memberId);

    nlohmann::json listInvitations(const api::Membership& access, const storage::Page& page);
    nlohmann::json invite(const api::Principal& user, const api::Membership& access, const std::string& email);
    void revokeInvitation(const api::Membership& access, const std::string& invitationId);
    nlohmann::json acceptInvitation(const api::Principal& user, const std::string& code);

    // Tenants of the user and members of a tenant whose name or e-mail contains the text.
    nlohmann::json searchTenants(const api::Principal& user, const std::string& text, int limit);
    nlohmann::json searchMembers(const std::string& tenantId, const std::string& text, int limit);

private:
    static nlohmann::json tenantRecord(storage::Connection& db, const std::string& tenantId);
    static nlohmann::json memberRecord(storage::Connection& db, const std::string& tenantId, const std::string& userId);

    storage::Database& db_;
    Outbox& outbox_;
};

bool canManage(const api::Membership& access);

}  // namespace tavio::iam
