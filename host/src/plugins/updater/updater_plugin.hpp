#pragma once
// "plugin:updater|check | download | install | download_and_install": finds a newer
// signed release in the update manifest, downloads it with progress messages
// ("Started", "Progress", "Finished") on a channel, verifies its minisign signature
// against the release key, and only then installs it: the Linux release is the program
// file itself, written beside the installed one and renamed over it in one step.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/channel.hpp"
#include "bridge/resources.hpp"
#include "bridge/router.hpp"
#include "bridge/serial_worker.hpp"

namespace tavio::plugins::updater {

struct UpdaterOptions {
    std::string manifestUrl;
    std::string publicKey;  // the release key setting; empty refuses every update
    std::string currentVersion;
    std::filesystem::path installPath;  // the program file to replace
};

// The installed program file (the target of /proc/self/exe).
std::filesystem::path runningProgram();

// The version a release signature was made for: its trusted comment reads
// "tavio-desktop <version>" (the release is signed with that comment); empty otherwise.
std::string signedVersion(std::string_view trustedComment);

class UpdaterService {
public:
    explicit UpdaterService(UpdaterOptions options) : options_(std::move(options)) {}
    // Stops a running transfer so that closing the program does not wait for it.
    ~UpdaterService();
    UpdaterService(const UpdaterService&) = delete;
    UpdaterService& operator=(const UpdaterService&) = delete;

    const UpdaterOptions& options() const { return options_; }
    bridge::SerialWorker& worker() { return worker_; }
    const std::atomic<bool>& stopping() const { return stopping_; }

private:
    UpdaterOptions options_;
    std::atomic<bool> stopping_ = false;
    bridge::SerialWorker worker_;  // downloads and installs run here, one at a time
};

void registerUpdater(bridge::Router& router, UpdaterService& service, bridge::ResourceTable& resources,
                     std::shared_ptr<bridge::PageCallbacks> page);

}  // namespace tavio::plugins::updater
