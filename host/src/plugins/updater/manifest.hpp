#pragma once
// The update manifest: {version, notes, pub_date, platforms: {"<os>-<cpu>": {url, signature}}}.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace tavio::plugins::updater {

struct Release {
    std::string version;
    std::string notes;
    std::string pubDate;  // as given (RFC 3339), empty when absent
    std::string url;
    std::string signature;
    std::string rawJson;
};

// The platform keys tried in order, e.g. {"linux-x86_64", "linux-x86_64-bin"}.
std::vector<std::string> platformKeys();

// Reads the manifest endpoint's answer. Nothing when there is no newer release (a 204
// answer, or a version not newer than the running one).
Result<std::optional<Release>> readManifest(long status, std::string_view body, std::string_view currentVersion,
                                            const std::vector<std::string>& keys);

// -1, 0, 1 like a comparison of semantic versions; nothing when either does not parse.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

bool isRfc3339DateTime(std::string_view text);

}  // namespace tavio::plugins::updater
