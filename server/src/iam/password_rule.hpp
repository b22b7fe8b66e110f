#pragma once
// The rule a new password must meet beyond its length (8 to 128 characters, no control
// characters, checked where the body is read): not blank, and not among the passwords a
// guesser tries first.

#include <optional>
#include <string>

namespace tavio::iam {

// Why the password is refused (a sentence naming 「密码」), or nothing when it is acceptable.
std::optional<std::string> passwordWeakness(const std::string& password);

}  // namespace tavio::iam
