/*
 * Implements the libsecret backend and the TokenStore that keeps the token in memory in front of
 * any backend. The backend reads, writes and clears one password entry under a fixed schema,
 * selected by the single attribute account = "session". TokenStore asks the backend only on the
 * first get(), and mirrors every set and remove into memory first. After the backend's first
 * failure it stops calling it, and persistent() reports false. Every TokenStore method holds the
 * mutex, so backend calls never overlap.
 */
#include "plugins/credentials/secret_store.hpp"

#include <libsecret/secret.h>

namespace tavio::plugins::credentials {

namespace {

const SecretSchema* sessionSchema() {
    // The schema is built once, on first use; initialisation of a function-local static is
    // thread-safe.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "cn.tavio.desktop.Session";
        s.flags = SECRET_SCHEMA_NONE;
        // Only one attribute is set; the zeroed entries left by `s{}` end the attribute list.
        s.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

constexpr const char* kAccount = "session";

// Takes ownership of the GError and frees it; a null error gets the fallback text.
Error takeError(GError* error, const char* what) {
    std::string message = std::string(what) + (error ? error->message : "未知错误");
    if (error) g_error_free(error);
    return Error{message};
}

class LibsecretBackend final : public SecretBackend {
public:
    Result<std::optional<std::string>> lookup() override {
        GError* error = nullptr;
        // The trailing nullptr ends the variadic attribute name/value list.
        gchar* secret = secret_password_lookup_sync(sessionSchema(), nullptr, &error, "account", kAccount, nullptr);
        if (error) return takeError(error, "读取凭据失败：");
        // No secret and no error means there is no entry: an empty optional, not a failure.
        if (!secret) return std::optional<std::string>();
        std::string value(secret);
        secret_password_free(secret);
        return std::optional<std::string>(std::move(value));
    }

    Result<void> store(const std::string& secret) override {
        GError* error = nullptr;
        const gboolean ok = secret_password_store_sync(sessionSchema(), SECRET_COLLECTION_DEFAULT, "Tavio 登录会话",
                                                       secret.c_str(), nullptr, &error, "account", kAccount, nullptr);
        // A false return with no GError still fails, with the fallback text.
        if (!ok || error) return takeError(error, "保存凭据失败：");
        return {};
    }

    Result<void> clear() override {
        GError* error = nullptr;
        // Clearing an entry that does not exist is not an error, so removing twice succeeds.
        secret_password_clear_sync(sessionSchema(), nullptr, &error, "account", kAccount, nullptr);
        if (error) return takeError(error, "删除凭据失败：");
        return {};
    }
};

}  // namespace

std::unique_ptr<SecretBackend> makeLibsecretBackend() { return std::make_unique<LibsecretBackend>(); }

std::optional<std::string> TokenStore::get() {
    std::lock_guard lock(mutex_);
    // The backend is asked at most once. Without a backend, or after a failure, only the in-memory
    // value is returned.
    if (!loaded_ && !backendFailed_ && backend_) {
        auto found = backend_->lookup();
        if (found) {
            token_ = *found;
        } else {
            // On a failed lookup, token_ stays empty because nothing was loaded yet. From then on
            // the token is kept in memory only.
            backendFailed_ = true;
        }
    }
    // This is set even after a failure, so the lookup is not retried on every get().
    loaded_ = true;
    return token_;
}

void TokenStore::set(const std::string& token) {
    std::lock_guard lock(mutex_);
    token_ = token;
    // Marking the token as loaded stops a later get() from replacing this value with the
    // backend's.
    loaded_ = true;
    // The memory copy is updated first, so the token still works for this run even if storing it
    // fails.
    if (!backendFailed_ && backend_ && !backend_->store(token)) backendFailed_ = true;
}

void TokenStore::remove() {
    std::lock_guard lock(mutex_);
    token_.reset();
    loaded_ = true;
    // Removal follows the same rule as set(): memory is cleared even when the backend clear fails.
    if (!backendFailed_ && backend_ && !backend_->clear()) backendFailed_ = true;
}

bool TokenStore::persistent() const {
    std::lock_guard lock(mutex_);
    return backend_ && !backendFailed_;
}

}  // namespace tavio::plugins::credentials
