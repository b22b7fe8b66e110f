#pragma once
// The session token in the platform credential store (the Secret Service through
// libsecret). When no store is reachable the token lives in memory only, for as long as
// the program runs: it is never written anywhere in the clear.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace tavio::plugins::credentials {

class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    virtual Result<std::optional<std::string>> lookup() = 0;
    virtual Result<void> store(const std::string& secret) = 0;
    virtual Result<void> clear() = 0;
};

// The Secret Service entry of this application's session token.
std::unique_ptr<SecretBackend> makeLibsecretBackend();

class TokenStore {
public:
    explicit TokenStore(std::unique_ptr<SecretBackend> backend) : backend_(std::move(backend)) {}

    std::optional<std::string> get();
    void set(const std::string& token);
    void remove();

    // False once the credential store failed; the token is then kept in memory only.
    bool persistent() const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<SecretBackend> backend_;
    bool backendFailed_ = false;
    bool loaded_ = false;
    std::optional<std::string> token_;
};

}  // namespace tavio::plugins::credentials
