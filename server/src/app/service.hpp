#pragma once
// The whole local service in one object: the store, every service's route table, the
// terms and privacy pages and the built interface. The program and the tests make one of
// these and put an HTTP server in front of it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/operation.hpp"
#include "engine/engine.hpp"
#include "iam/outbox.hpp"
#include "iam/passwords.hpp"
#include "net/server.hpp"

namespace tavio::files {
class FileStore;
}

namespace tavio::app {

struct ServiceConfig {
    std::filesystem::path dataDir;    // the SQLite file lives here; ":memory:" keeps nothing
    std::filesystem::path assetsDir;  // the built interface (may be missing)
    iam::PasswordCost passwordCost = iam::PasswordCost::interactive();
    iam::Outbox* outbox = nullptr;    // where codes go; the console when null
    std::string storageOrigin{};      // where uploads are posted; empty: the origin a request came to
    std::int64_t uploadCredentialSeconds = 15 * 60;  // how long an upload credential holds
    // The AI engine's settings; read from the environment (TAVIO_AI_*) when not given.
    std::optional<engine::EngineSettings> ai = std::nullopt;
    // Host names the service answers to besides the loopback ones ("127.0.0.1", "localhost",
    // "::1"); a request naming any other host (a page reached by DNS rebinding) is refused.
    std::vector<std::string> hostNames{};
};

class Service : public net::Application {
public:
    explicit Service(ServiceConfig config);
    ~Service() override;

    std::size_t bodyLimit(api::Method method, std::string_view path) const override;
    api::Response handle(const api::Request& request) override;
    std::unique_ptr<api::BodySink> streamBody(const api::Request& head) override;

    // The object store (tests and benchmarks wait on its background work).
    files::FileStore& files();

    // Waits until the background reading of files and the analyses it starts are idle.
    void drainBackgroundWork();

    // The operation of every route served, in the order the families were added.
    std::vector<const api::Operation*> servedOperations() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tavio::app
