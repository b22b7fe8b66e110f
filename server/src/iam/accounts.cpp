#include "iam/accounts.hpp"

#include <sodium.h>

#include "api/api_error.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::iam {

using api::ApiError;
using nlohmann::json;

namespace {
const char* const kProfileColumns[][2] = {
    {"name", "name"}, {"firm", "firm"}, {"licenseNo", "license_no"}, {"phone", "phone"}, {"title", "title"}};

ApiError codeRejected() {
    return ApiError(400, "VERIFICATION_FAILED", "验证码错误或已过期").withField("code");
}

bool sameDigest(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

Accounts::Accounts(storage::Database& db, Outbox& outbox, AccountSettings settings)
    : db_(db),
      outbox_(outbox),
      settings_(std::move(settings)),
      throttle_(settings_.signIn),
      unknownAccountHash_(hashPassword(storage::randomToken(16), settings_.passwordCost)) {}

std::string Accounts::hashNewPassword(const std::string& password) {
    SignInThrottle::Slot slot(throttle_);
    return hashPassword(password, settings_.passwordCost);
}

std::string Accounts::codeDigest(const std::string& verificationId, const std::string& code) const {
    return storage::secretDigest(verificationId + ":" + code, settings_.codeKey);
}

std::optional<api::Principal> Accounts::authenticate(std::string_view token) {
    if (token.size() > 256) return std::nullopt;
    auto digest = storage::secretDigest(token);
    auto db = db_.read();
    auto q = db.query(
        "SELECT s.id, u.id, u.email FROM sessions s JOIN users u ON u.id = s.user_id"
        " WHERE s.token_digest = ? AND s.expires_at > ?");
    q.with(digest, storage::nowSeconds());
    if (!q.next()) return std::nullopt;
    return api::Principal{q.text(1), q.text(2), q.text(0)};
}

std::optional<api::Membership> Accounts::membership(const api::Principal& user, std::string_view tenantId) {
    auto db = db_.read();
    auto q = db.query(
        "SELECT m.role, t.type FROM memberships m JOIN tenants t ON t.id = m.tenant_id"
        " WHERE m.tenant_id = ? AND m.user_id = ?");
    q.with(tenantId, user.userId);
    if (!q.next()) return std::nullopt;
    return api::Membership{std::string(tenantId), q.text(0), q.text(1)};
}

json Accounts::requestCode(const std::string& email, const std::string& purpose) {
    auto now = storage::nowSeconds();
    std::string code = storage::randomDigits(6);
    std::string id = storage::newId();
    bool known = false;
    {
        auto db = db_.lock();
        {
            auto q = db.query("SELECT 1 FROM users WHERE email = ?");
            q.with(email);
            known = q.next();
        }
        if (purpose == "registration" && known) {
            throw ApiError::conflict("EMAIL_TAKEN", "该邮箱已注册，请直接登录").withField("email");
        }
        auto recent = db.query(
            "SELECT COUNT(*), COALESCE(MAX(created_at), 0) FROM email_verifications"
            " WHERE email = ? AND purpose = ? AND created_at > ?");
        recent.with(email, purpose, now - 3600);
        recent.next();
        if (recent.integer(0) >= settings_.codesPerHour ||
            recent.integer(1) > now - settings_.codeResendSeconds) {
            throw ApiError::tooMany("验证码发送过于频繁，请稍后再试");
        }
        // Codes older than a day count for nothing any more (not even the hourly limit).
        db.query("DELETE FROM email_verifications WHERE created_at < ?").with(now - 24 * 3600).run();
        db.query(
               "INSERT INTO email_verifications (id, email, purpose, code_digest, created_at, expires_at)"
               " VALUES (?, ?, ?, ?, ?, ?)")
            .with(id, email, purpose, codeDigest(id, code), now, now + settings_.codeSeconds)
            .run();
    }
    if (purpose == "password" && !known) {
        // The answer does not tell whether the address has an account; the mail says so.
        outbox_.send({OutgoingMail::Kind::Notice, email, "", "该邮箱尚未注册，未发送验证码"});
    } else {
        outbox_.send({purpose == "registration" ? OutgoingMail::Kind::RegistrationCode
                                                : OutgoingMail::Kind::PasswordCode,
                      email, code, ""});
    }
    return {{"verificationId", id},
            {"expiresAt", storage::isoFromMillis((now + settings_.codeSeconds) * 1000)},
            {"resendAfterSeconds", settings_.codeResendSeconds},
            {"delivery", outbox_.delivery()}};
}

void Accounts::consumeCode(const std::string& verificationId, const std::string& email, const std::string& purpose,
                           const std::string& code) {
    auto db = db_.lock();
    auto q = db.query(
        "SELECT email, purpose, code_digest, expires_at, attempts, used_at FROM email_verifications WHERE id = ?");
    q.with(verificationId);
    if (!q.next()) throw codeRejected();
    bool usable = q.text(0) == email && q.text(1) == purpose && q.integer(3) > storage::nowSeconds() &&
                  q.integer(4) < settings_.codeAttempts && q.isNull(5);
    bool matches = sameDigest(q.text(2), codeDigest(verificationId, code));
    if (!usable) throw codeRejected();
    if (!matches) {
        db.query("UPDATE email_verifications SET attempts = attempts + 1 WHERE id = ?").with(verificationId).run();
        throw codeRejected();
    }
    db.query("UPDATE email_verifications SET used_at = ? WHERE id = ?").with(storage::nowSeconds(), verificationId).run();
}

json Accounts::registerUser(const std::string& email, const std::string& verificationId, const std::string& code,
                            const std::string& password) {
    auto emailTaken = [&](storage::Connection& db) {
        auto q = db.query("SELECT 1 FROM users WHERE email = ?");
        q.with(email);
        return q.next();
    };
    {
        auto db = db_.lock();
        if (emailTaken(db)) throw ApiError::conflict("EMAIL_TAKEN", "该邮箱已注册，请直接登录").withField("email");
    }
    consumeCode(verificationId, email, "registration", code);
    std::string hash = hashNewPassword(password);

    std::string userId = storage::newId();
    std::string tenantId = storage::newId();
    std::string now = storage::isoNow();
    auto db = db_.lock();
    auto tx = db.transaction();
    if (emailTaken(db)) throw ApiError::conflict("EMAIL_TAKEN", "该邮箱已注册，请直接登录").withField("email");
    db.query(
           "INSERT INTO users (id, email, password_hash, personal_tenant_id, created_at, updated_at)"
           " VALUES (?, ?, ?, ?, ?, ?)")
        .with(userId, email, hash, tenantId, now, now)
        .run();
    db.query("INSERT INTO tenants (id, name, type, created_at, updated_at) VALUES (?, '个人空间', 'personal', ?, ?)")
        .with(tenantId, now, now)
        .run();
    db.query("INSERT INTO memberships (tenant_id, user_id, role, created_at, seq) VALUES (?, ?, 'owner', ?, ?)")
        .with(tenantId, userId, now, storage::nowMillis())
        .run();
    tx.commit();
    return {{"id", userId}, {"email", email}, {"personalTenantId", tenantId}};
}

json Accounts::login(const std::string& email, const std::string& password, const std::string& address) {
    throttle_.check(address, email);
    std::string userId, hash;
    {
        auto db = db_.lock();
        auto q = db.query("SELECT id, password_hash FROM users WHERE email = ?");
        q.with(email);
        if (q.next()) {
            userId = q.text(0);
            hash = q.text(1);
        }
    }
    bool matches = false;
    {
        SignInThrottle::Slot slot(throttle_);
        // An address without an account costs the same work, so the answer time tells nothing.
        matches = verifyPassword(password, userId.empty() ? unknownAccountHash_ : hash) && !userId.empty();
    }
    if (!matches) {
        throttle_.failed(address, email);
        throw ApiError(401, "INVALID_CREDENTIALS", "邮箱或密码错误");
    }
    throttle_.succeeded(email);
    std::string token = storage::randomToken(32);
    auto expires = storage::nowSeconds() + settings_.sessionSeconds;
    {
        auto db = db_.lock();
        db.query("INSERT INTO sessions (id, user_id, token_digest, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
            .with(storage::newId(), userId, storage::secretDigest(token), storage::isoNow(), expires)
            .run();
        // Expired sessions are swept as new ones are made.
        db.query("DELETE FROM sessions WHERE expires_at <= ?").with(storage::nowSeconds()).run();
    }
    return {{"token", token}, {"expiresAt", storage::isoFromMillis(expires * 1000)}, {"user", me(userId)}};
}

void Accounts::logout(const api::Principal& user) {
    auto db = db_.lock();
    db.query("DELETE FROM sessions WHERE id = ?").with(user.sessionId).run();
}

json Accounts::userRecord(storage::Connection& db, const std::string& userId) {
    auto q = db.query(
        "SELECT id, email, personal_tenant_id, name, firm, license_no, phone, title, version, created_at"
        " FROM users WHERE id = ?");
    q.with(userId);
    if (!q.next()) throw ApiError::unauthorized();
    json profile = json::object();
    for (int i = 0; i < 5; ++i) {
        if (!q.isNull(3 + i)) profile[kProfileColumns[i][0]] = q.text(3 + i);
    }
    json user = {{"id", q.text(0)}, {"email", q.text(1)}, {"profile", profile},
                 {"version", q.integer(8)}, {"createdAt", q.text(9)}};
    if (!q.isNull(2)) user["personalTenantId"] = q.text(2);
    return user;
}

json Accounts::me(const std::string& userId) {
    auto db = db_.lock();
    return userRecord(db, userId);
}

json Accounts::updateProfile(const std::string& userId, const json& changes, std::optional<std::int64_t> version) {
    auto db = db_.lock();
    auto tx = db.transaction();
    auto current = userRecord(db, userId);
    if (version && *version != current["version"].get<std::int64_t>()) throw ApiError::staleVersion();
    for (const auto& [member, column] : kProfileColumns) {
        if (!changes.contains(member)) continue;
        const auto& value = changes[member];
        std::string sql = std::string("UPDATE users SET ") + column + " = ? WHERE id = ?";
        auto q = db.query(sql);
        if (value.is_null()) q.with(storage::Null{}, userId);
        else q.with(value.get<std::string>(), userId);
        q.run();
    }
    db.query("UPDATE users SET version = version + 1, updated_at = ? WHERE id = ?").with(storage::isoNow(), userId).run();
    auto updated = userRecord(db, userId);
    tx.commit();
    return updated;
}

void Accounts::changePassword(const api::Principal& user, const std::string& verificationId, const std::string& code,
                              const std::string& password) {
    consumeCode(verificationId, user.email, "password", code);
    std::string hash = hashNewPassword(password);
    auto db = db_.lock();
    auto tx = db.transaction();
    db.query("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?")
        .with(hash, storage::isoNow(), user.userId)
        .run();
    db.query("DELETE FROM sessions WHERE user_id = ? AND id <> ?").with(user.userId, user.sessionId).run();
    tx.commit();
}

void Accounts::resetPassword(const std::string& email, const std::string& verificationId, const std::string& code,
                             const std::string& password) {
    consumeCode(verificationId, email, "password", code);
    std::string hash = hashNewPassword(password);
    auto db = db_.lock();
    auto tx = db.transaction();
    std::string userId;
    {
        auto q = db.query("SELECT id FROM users WHERE email = ?");
        q.with(email);
        if (!q.next()) throw codeRejected();
        userId = q.text(0);
    }
    db.query("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?").with(hash, storage::isoNow(), userId).run();
    db.query("DELETE FROM sessions WHERE user_id = ?").with(userId).run();
    tx.commit();
}

}  // namespace tavio::iam
