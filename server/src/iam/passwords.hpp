#pragma once
// Password hashes: Argon2id in libsodium's self-describing text form, so the cost chosen
// when a hash was made travels with it.

#include <cstddef>
#include <string>

namespace tavio::iam {

struct PasswordCost {
    unsigned long long opsLimit;
    std::size_t memLimit;
    static PasswordCost interactive();  // the service's setting
    static PasswordCost minimal();      // for test runs only, where hashing time dominates
};

std::string hashPassword(const std::string& password, const PasswordCost& cost);
bool verifyPassword(const std::string& password, const std::string& hash);

}  // namespace tavio::iam
