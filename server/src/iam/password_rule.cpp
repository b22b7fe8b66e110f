#include "iam/password_rule.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "api/validation.hpp"

namespace tavio::iam {

namespace {
// The passwords tried first by anyone guessing (lower case; compared without case).
constexpr std::array<std::string_view, 48> kCommon = {
    "password",   "password1",  "passw0rd",   "12345678",   "123456789",  "1234567890", "87654321",
    "qwertyui",   "qwerty123",  "qwertyuiop", "1qaz2wsx",   "1qaz@wsx",   "1q2w3e4r",   "1q2w3e4r5t",
    "qwer1234",   "asdf1234",   "zxcvbnm1",   "abcd1234",   "abc12345",   "abc123456",  "a1234567",
    "a12345678",  "a123456789", "aa123456",   "aa12345678", "admin123",   "admin1234",  "administrator",
    "iloveyou",   "woaini1314", "5201314520", "520131400",  "1314520520", "welcome1",   "sunshine",
    "princess",   "football",   "baseball",   "superman",   "trustno1",   "letmein1",   "dragon12",
    "monkey12",   "123123123",  "147258369",  "11223344",   "12341234",   "changeme",
};

bool oneCharacterRepeated(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [&](char c) { return c == text.front(); });
}

// "12345678", "87654321", "abcdefgh": each character one step from the previous.
bool straightRun(std::string_view text) {
    int step = text[1] - text[0];
    if (step != 1 && step != -1) return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] - text[i - 1] != step) return false;
    }
    return true;
}
}  // namespace

std::optional<std::string> passwordWeakness(const std::string& password) {
    if (api::trimmed(password).empty()) return "「密码」不能全是空格";
    std::string lower = password;
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    bool common = std::find(kCommon.begin(), kCommon.end(), lower) != kCommon.end();
    if (common || oneCharacterRepeated(lower) || (lower.size() > 1 && straightRun(lower))) {
        return "「密码」过于常见，容易被猜中，请换一个";
    }
    return std::nullopt;
}

}  // namespace tavio::iam
