#include "iam/outbox.hpp"

#include <cstdio>

#include "api/validation.hpp"

namespace tavio::iam {

std::string consoleLine(const OutgoingMail& raw) {
    // Addresses and team names come from users: printed escaped, they cannot fake a line.
    OutgoingMail mail{raw.kind, api::printable(raw.email), api::printable(raw.code), api::printable(raw.about)};
    switch (mail.kind) {
        case OutgoingMail::Kind::RegistrationCode:
            return "[注册验证码] " + mail.email + ": " + mail.code;
        case OutgoingMail::Kind::PasswordCode:
            return "[密码验证码] " + mail.email + ": " + mail.code;
        case OutgoingMail::Kind::Invitation:
            return "[邀请码] " + mail.email + ": " + mail.code + "（" + mail.about + "）";
        case OutgoingMail::Kind::Notice:
            return "[邮件] " + mail.email + ": " + mail.about;
    }
    return {};
}

void ConsoleOutbox::send(const OutgoingMail& mail) {
    std::string line = consoleLine(mail) + "\n";
    std::lock_guard guard(mutex_);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace tavio::iam
