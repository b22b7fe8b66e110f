#pragma once
// The deployment settings a build is made with. They are fixed at build time; the
// policy header, the HTTP scope and the updater all read them from here.

#include <string>

namespace tavio::bridge {

struct DeploymentSettings {
    std::string serviceBaseUrl;   // e.g. "https://api.example.cn" (any trailing "/" is ignored)
    std::string storageOrigin;     // the object-storage origin
    std::string updateManifestUrl;
    std::string updatePubkey;      // minisign public key; empty refuses every update
    std::string version;            // the application's version text
};

// The settings this program was built with.
const DeploymentSettings& builtInSettings();

}  // namespace tavio::bridge
