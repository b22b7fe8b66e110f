#pragma once
// A real tavio service on a free loopback port, with an outbox the test can read codes from.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/service.hpp"
#include "engine/engine.hpp"
#include "net/server.hpp"
#include "iam/outbox.hpp"

namespace tavio::testing {

class RecordingOutbox : public iam::Outbox {
public:
    void send(const iam::OutgoingMail& mail) override;
    // It stands in for the console of the local service.
    std::string delivery() const override { return "console"; }
    // The code of the newest mail of that kind to that address.
    std::optional<std::string> lastCode(const std::string& email, iam::OutgoingMail::Kind kind) const;

private:
    mutable std::mutex mutex_;
    std::vector<iam::OutgoingMail> mails_;
};

struct TestServerOptions {
    std::int64_t uploadCredentialSeconds = 15 * 60;
    // The AI engine the service uses: the built-in one unless a model endpoint is given (the
    // environment of the machine running the tests is never read).
    engine::EngineSettings ai{};
    // Where the service keeps its data; empty keeps it in memory.
    std::filesystem::path dataDir{};
};

class TestServer {
public:
    explicit TestServer(TestServerOptions options = {});
    ~TestServer();
    std::string origin() const;
    RecordingOutbox& outbox() { return outbox_; }
    app::Service& service() { return *service_; }

private:
    RecordingOutbox outbox_;
    std::unique_ptr<app::Service> service_;
    std::unique_ptr<net::HttpServer> server_;
};

}  // namespace tavio::testing
