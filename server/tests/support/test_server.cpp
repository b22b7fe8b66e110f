#include "support/test_server.hpp"

namespace tavio::testing {

void RecordingOutbox::send(const iam::OutgoingMail& mail) {
    std::lock_guard guard(mutex_);
    mails_.push_back(mail);
}

std::optional<std::string> RecordingOutbox::lastCode(const std::string& email, iam::OutgoingMail::Kind kind) const {
    std::lock_guard guard(mutex_);
    for (auto it = mails_.rbegin(); it != mails_.rend(); ++it) {
        if (it->email == email && it->kind == kind) return it->code;
    }
    return std::nullopt;
}

TestServer::TestServer(TestServerOptions testOptions) {
    // The cheapest Argon2id setting: the tests hash many passwords and check behaviour, not cost.
    service_ = std::make_unique<app::Service>(app::ServiceConfig{
        .dataDir = testOptions.dataDir.empty() ? std::filesystem::path(":memory:") : testOptions.dataDir, .assetsDir = {}, .passwordCost = iam::PasswordCost::minimal(), .outbox = &outbox_,
        .uploadCredentialSeconds = testOptions.uploadCredentialSeconds, .ai = testOptions.ai});
    net::ServerOptions options;
    options.port = 0;
    options.threads = 2;
    server_ = std::make_unique<net::HttpServer>(options, *service_);
    server_->start();
}

TestServer::~TestServer() { server_->stop(); }

std::string TestServer::origin() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

}  // namespace tavio::testing
