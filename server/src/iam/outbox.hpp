#pragma once
// Where e-mails go. The local service has no mail server: codes are written to its console
// (the operator's terminal), never into an HTTP answer. Tests plug in their own outbox.

#include <mutex>
#include <string>

namespace tavio::iam {

struct OutgoingMail {
    enum class Kind { RegistrationCode, PasswordCode, Invitation, Notice };
    Kind kind;
    std::string email;
    std::string code;   // the verification or invitation code (empty for notices)
    std::string about;  // context: the team of an invitation, or the notice text
};

class Outbox {
public:
    virtual ~Outbox() = default;
    virtual void send(const OutgoingMail& mail) = 0;
    // How codes reach the user, told to the client so it can say where to look: "email", or
    // "console" (the terminal running the service).
    virtual std::string delivery() const { return "email"; }
};

// Prints one line per mail on standard output, e.g. "[注册验证码] user@example.com: 123456".
class ConsoleOutbox : public Outbox {
public:
    void send(const OutgoingMail& mail) override;
    std::string delivery() const override { return "console"; }

private:
    std::mutex mutex_;
};

std::string consoleLine(const OutgoingMail& mail);

}  // namespace tavio::iam
