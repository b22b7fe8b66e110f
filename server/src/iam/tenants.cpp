#include "iam/tenants.hpp"

#include "api/api_error.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"
#include "storage/paged_list.hpp"

namespace tavio::iam {

using api::ApiError;
using nlohmann::json;

namespace {
constexpr std::int64_t kInvitationSeconds = 7LL * 24 * 3600;
// Teams one account may belong to: enough for any practice, and it keeps the tenant list
// (answered whole) small.
constexpr std::int64_t kTenantsPerUser = 100;

void requireRoomForAnotherTenant(storage::Connection& db, const std::string& userId) {
    auto q = db.query("SELECT COUNT(*) FROM memberships WHERE user_id = ?");
    q.with(userId);
    q.next();
    if (q.integer(0) >= kTenantsPerUser) {
        throw ApiError::conflict("TENANT_LIMIT", "加入的团队已达上限（" + std::to_string(kTenantsPerUser) + " 个）");
    }
}

void requireManager(const api::Membership& access) {
    if (!canManage(access)) throw ApiError::forbidden("只有所有者和管理员能管理团队");
}

// A member row: user id, e-mail, name, role, joined at.
json memberJson(const storage::Query& q) {
    json member = {{"userId", q.text(0)}, {"email", q.text(1)}, {"role", q.text(3)}, {"createdAt", q.text(4)}};
    if (!q.isNull(2)) member["name"] = q.text(2);
    return member;
}

// "a%b_c" searched literally inside LIKE patterns.
std::string likePattern(const std::string& text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern + "%";
}
}  // namespace

bool canManage(const api::Membership& access) { return access.role == "owner" || access.role == "admin"; }

Tenants::Tenants(storage::Database& db, Outbox& outbox) : db_(db), outbox_(outbox) {}

json Tenants::tenantRecord(storage::Connection& db, const std::string& tenantId) {
    auto q = db.query("SELECT id, name, type, version, created_at, updated_at FROM tenants WHERE id = ?");
    q.with(tenantId);
    if (!q.next()) throw ApiError::notFound();
    return {{"id", q.text(0)},      {"name", q.text(1)},      {"type", q.text(2)},
            {"version", q.integer(3)}, {"createdAt", q.text(4)}, {"updatedAt", q.text(5)}};
}

json Tenants::memberRecord(storage::Connection& db, const std::string& tenantId, const std::string& userId) {
    auto q = db.query(
        "SELECT u.id, u.email, u.name, m.role, m.created_at FROM memberships m JOIN users u ON u.id = m.user_id"
        " WHERE m.tenant_id = ? AND m.user_id = ?");
    q.with(tenantId, userId);
    if (!q.next()) throw ApiError::notFound("成员不存在");
    return memberJson(q);
}

json Tenants::myTenants(const api::Principal& user) {
    auto db = db_.lock();
    auto q = db.query(
        "SELECT t.id, t.name, t.type, m.role FROM memberships m JOIN tenants t ON t.id = m.tenant_id"
        " WHERE m.user_id = ? ORDER BY m.seq, m.rowid");
    q.with(user.userId);
    json list = json::array();
    while (q.next()) list.push_back({{"id", q.text(0)}, {"name", q.text(1)}, {"type", q.text(2)}, {"role", q.text(3)}});
    return list;
}

json Tenants::create(const api::Principal& user, const std::string& name) {
    std::string id = storage::newId();
    std::string now = storage::isoNow();
    auto db = db_.lock();
    auto tx = db.transaction();
    requireRoomForAnotherTenant(db, user.userId);
    db.query("INSERT INTO tenants (id, name, type, created_at, updated_at) VALUES (?, ?, 'team', ?, ?)")
        .with(id, name, now, now)
        .run();
    db.query("INSERT INTO memberships (tenant_id, user_id, role, created_at, seq) VALUES (?, ?, 'owner', ?, ?)")
        .with(id, user.userId, now, storage::nowMillis())
        .run();
    auto record = tenantRecord(db, id);
    tx.commit();
    record["role"] = "owner";
    return record;
}

json Tenants::get(const api::Membership& access) {
    auto db = db_.lock();
    auto record = tenantRecord(db, access.tenantId);
    record["role"] = access.role;
    return record;
}

json Tenants::rename(const api::Membership& access, const std::string& name, std::optional<std::int64_t> version) {
    requireManager(access);
    auto db = db_.lock();
    auto tx = db.transaction();
    auto q = db.query("UPDATE tenants SET name = ?, version = version + 1, updated_at = ? WHERE id = ? AND version = COALESCE(?, version)");
    if (version) q.with(name, storage::isoNow(), access.tenantId, *version);
    else q.with(name, storage::isoNow(), access.tenantId, storage::Null{});
    q.run();
    if (db.changes() == 0) throw ApiError::staleVersion();
    auto record = tenantRecord(db, access.tenantId);
    tx.commit();
    record["role"] = access.role;
    return record;
}

json Tenants::access(const api::Membership& access) {
    return {{"tenantId", access.tenantId}, {"role", access.role}, {"tenantType", access.tenantType},
            {"canManage", canManage(access)}};
}

json Tenants::listMembers(const api::Membership& access, const storage::Page& page) {
    auto db = db_.lock();
    return storage::pagedList(
        db, page,
        {.count = "SELECT COUNT(*) FROM memberships WHERE tenant_id = ?",
         .rows = "SELECT u.id, u.email, u.name, m.role, m.created_at FROM memberships m JOIN users u ON u.id = m.user_id"
                 " WHERE m.tenant_id = ? ORDER BY m.seq, m.rowid"},
        memberJson, access.tenantId);
}

json Tenants::setMemberRole(const api::Principal& user, const api::Membership& access, const std::string& memberId,
                            const std::string& role) {
    requireManager(access);
    auto db = db_.lock();
    auto current = memberRecord(db, access.tenantId, memberId);
    if (memberId == user.userId) throw ApiError::forbidden("不能修改自己的角色");
    if (current["role"] == "owner") throw ApiError::forbidden("所有者的角色不能修改");
    db.query("UPDATE memberships SET role = ? WHERE tenant_id = ? AND user_id = ?")
        .with(role, access.tenantId, memberId)
        .run();
    return memberRecord(db, access.tenantId, memberId);
}

void Tenants::removeMember(const api::Principal& user, const api::Membership& access, const std::string& memberId) {
    // Anyone but an owner may leave; managers may remove others who are not owners.
    bool leaving = memberId == user.userId;
    if (!leaving) requireManager(access);
    auto db = db_.lock();
    auto current = memberRecord(db, access.tenantId, memberId);
    if (current["role"] == "owner") throw ApiError::forbidden("所有者不能被移除");
    db.query("DELETE FROM memberships WHERE tenant_id = ? AND user_id = ?").with(access.tenantId, memberId).run();
}

json Tenants::listInvitations(const api::Membership& access, const storage::Page& page) {
    requireManager(access);
    auto db = db_.lock();
    auto now = storage::nowSeconds();
    return storage::pagedList(
        db, page,
        {.count = "SELECT COUNT(*) FROM invitations WHERE tenant_id = ?",
         .rows = "SELECT id, email, role, status, sent_at, expires_at FROM invitations WHERE tenant_id = ?"
                 " ORDER BY seq DESC, rowid DESC"},
        [now](const storage::Query& q) {
            return json{{"id", q.text(0)},
                        {"email", q.text(1)},
                        {"role", q.text(2)},
                        {"status", q.text(3)},
                        {"sentAt", q.text(4)},
                        {"expiresAt", storage::isoFromMillis(q.integer(5) * 1000)},
                        {"expired", q.text(3) == "pending" && q.integer(5) <= now}};
        },
        access.tenantId);
}

json Tenants::invite(const api::Principal& user, const api::Membership& access, const std::string& email) {
    requireManager(access);
    if (access.tenantType == "personal") {
        throw ApiError::conflict("PERSONAL_TENANT", "个人空间不能邀请同事，请先新建团队");
    }
    std::string code = storage::randomToken(12);
    std::string id = storage::newId();
    std::string sentAt = storage::isoNow();
    auto expires = storage::nowSeconds() + kInvitationSeconds;
    std::string tenantName;
    {
        auto db = db_.lock();
        auto tx = db.transaction();
        {
            auto q = db.query(
                "SELECT 1 FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.tenant_id = ? AND u.email = ?");
            q.with(access.tenantId, email);
            if (q.next()) throw ApiError::conflict("ALREADY_MEMBER", "该邮箱已是团队成员").withField("email");
        }
        // A new invitation replaces the pending one for the same address.
        db.query("UPDATE invitations SET status = 'revoked' WHERE tenant_id = ? AND email = ? AND status = 'pending'")
            .with(access.tenantId, email)
            .run();
        db.query(
               "INSERT INTO invitations (id, tenant_id, email, role, code_digest, status, invited_by, sent_at,"
               " expires_at, seq) VALUES (?, ?, ?, 'member', ?, 'pending', ?, ?, ?, ?)")
            .with(id, access.tenantId, email, storage::secretDigest(code), user.userId, sentAt, expires,
                  storage::nowMillis())
            .run();
        tenantName = tenantRecord(db, access.tenantId)["name"].get<std::string>();
        tx.commit();
    }
    outbox_.send({OutgoingMail::Kind::Invitation, email, code, tenantName});
    return {{"id", id},         {"email", email},   {"role", "member"},
            {"status", "pending"}, {"sentAt", sentAt}, {"expiresAt", storage::isoFromMillis(expires * 1000)}};
}

void Tenants::revokeInvitation(const api::Membership& access, const std::string& invitationId) {
    requireManager(access);
    auto db = db_.lock();
    auto q = db.query("SELECT status FROM invitations WHERE id = ? AND tenant_id = ?");
    q.with(invitationId, access.tenantId);
    if (!q.next()) throw ApiError::notFound("邀请不存在");
    std::string status = q.text(0);
    if (status == "accepted") throw ApiError::conflict("INVITATION_ACCEPTED", "对方已加入，邀请无法撤回");
    db.query("UPDATE invitations SET status = 'revoked' WHERE id = ?").with(invitationId).run();
}

json Tenants::acceptInvitation(const api::Principal& user, const std::string& code) {
    auto db = db_.lock();
    auto tx = db.transaction();
    std::string id, tenantId, email, role;
    {
        auto q = db.query(
            "SELECT id, tenant_id, email, role FROM invitations WHERE code_digest = ? AND status = 'pending'"
            " AND expires_at > ?");
        q.with(storage::secretDigest(code), storage::nowSeconds());
        // An invitation is for the address it was sent to; a code forwarded to another
        // account does not open the team.
        if (!q.next() || q.text(2) != user.email) {
            throw ApiError::notFound("邀请码无效或已过期").withField("token");
        }
        id = q.text(0);
        tenantId = q.text(1);
        role = q.text(3);
    }
    {
        auto q = db.query("SELECT 1 FROM memberships WHERE tenant_id = ? AND user_id = ?");
        q.with(tenantId, user.userId);
        if (q.next()) throw ApiError::conflict("ALREADY_MEMBER", "你已经是该团队成员");
    }
    requireRoomForAnotherTenant(db, user.userId);
    db.query("INSERT INTO memberships (tenant_id, user_id, role, created_at, seq) VALUES (?, ?, ?, ?, ?)")
        .with(tenantId, user.userId, role, storage::isoNow(), storage::nowMillis())
        .run();
    db.query("UPDATE invitations SET status = 'accepted', accepted_by = ? WHERE id = ?").with(user.userId, id).run();
    auto tenant = tenantRecord(db, tenantId);
    tx.commit();
    return {{"role", role}, {"tenantId", tenantId}, {"tenant", {{"id", tenantId}, {"name", tenant["name"]}, {"type", tenant["type"]}}}};
}

json Tenants::searchTenants(const api::Principal& user, const std::string& text, int limit) {
    auto db = db_.lock();
    auto q = db.query(
        "SELECT t.id, t.name, t.type FROM memberships m JOIN tenants t ON t.id = m.tenant_id"
        " WHERE m.user_id = ? AND t.name LIKE ? ESCAPE '\\' ORDER BY m.seq, m.rowid LIMIT ?");
    q.with(user.userId, likePattern(text), limit);
    json hits = json::array();
    while (q.next()) hits.push_back({{"id", q.text(0)}, {"title", q.text(1)}, {"type", q.text(2)}});
    return hits;
}

json Tenants::searchMembers(const std::string& tenantId, const std::string& text, int limit) {
    auto db = db_.lock();
    auto pattern = likePattern(text);
    auto q = db.query(
        "SELECT u.id, u.email, u.name, m.role FROM memberships m JOIN users u ON u.id = m.user_id"
        " WHERE m.tenant_id = ? AND (u.email LIKE ? ESCAPE '\\' OR u.name LIKE ? ESCAPE '\\') ORDER BY m.seq, m.rowid LIMIT ?");
    q.with(tenantId, pattern, pattern, limit);
    json hits = json::array();
    while (q.next()) {
        hits.push_back({{"id", q.text(0)},
                        {"title", q.isNull(2) ? q.text(1) : q.text(2)},
                        {"email", q.text(1)},
                        {"role", q.text(3)}});
    }
    return hits;
}

}  // namespace tavio::iam
