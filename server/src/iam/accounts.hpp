#pragma once
// Accounts: registration with e-mailed codes, password sign-in and bearer-token sessions,
// the current user's profile, password change and reset. Tokens and codes are stored only
// as digests; passwords only as Argon2id hashes.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "api/router.hpp"
#include "iam/outbox.hpp"
#include "iam/passwords.hpp"
#include "iam/throttle.hpp"
#include "storage/database.hpp"

namespace tavio::iam {

struct AccountSettings {
    PasswordCost passwordCost = PasswordCost::interactive();
    std::int64_t sessionSeconds = 30LL * 24 * 3600;
    std::int64_t codeSeconds = 10 * 60;
    std::int64_t codeResendSeconds = 60;  // one code per address and purpose per minute
    int codesPerHour = 5;                 // per address and purpose
    int codeAttempts = 5;                 // wrong entries before a code is void
    ThrottleSettings signIn;
    // Keys the stored digests of e-mailed codes (the data folder's secret); empty in tests.
    std::string codeKey;
};

class Accounts : public api::Authenticator {
public:
    Accounts(storage::Database& db, Outbox& outbox, AccountSettings settings = {});

    // api::Authenticator
    std::optional<api::Principal> authenticate(std::string_view token) override;
    std::optional<api::Membership> membership(const api::Principal& user, std::string_view tenantId) override;

    nlohmann::json requestCode(const std::string& email, const std::string& purpose);
    nlohmann::json registerUser(const std::string& email, const std::string& verificationId, const std::string& code,
                                const std::string& password);
    // `address` is the client's, for throttling guesses.
    nlohmann::json login(const std::string& email, const std::string& password, const std::string& address);
    void logout(const api::Principal& user);
    nlohmann::json me(const std::string& userId);
    nlohmann::json updateProfile(const std::string& userId, const nlohmann::json& changes,
                                 std::optional<std::int64_t> version);
    // Keeps the caller's session and ends every other one.
    void changePassword(const api::Principal& user, const std::string& verificationId, const std::string& code,
                        const std::string& password);
    // Ends every session of the account.
    void resetPassword(const std::string& email, const std::string& verificationId, const std::string& code,
                       const std::string& password);

private:
    // Checks a code and marks it used; a wrong code counts against the code's attempts.
    void consumeCode(const std::string& verificationId, const std::string& email, const std::string& purpose,
                     const std::string& code);
    static nlohmann::json userRecord(storage::Connection& db, const std::string& userId);
    // A new password's hash, made in one of the throttle's hashing slots.
    std::string hashNewPassword(const std::string& password);
    std::string codeDigest(const std::string& verificationId, const std::string& code) const;

    storage::Database& db_;
    Outbox& outbox_;
    AccountSettings settings_;
    SignInThrottle throttle_;
    // Checked when the address has no account, so that sign-in takes the same work either way.
    std::string unknownAccountHash_;
};

}  // namespace tavio::iam
