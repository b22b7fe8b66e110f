#include "reference/tracks.hpp"

#include <set>
#include <stdexcept>

#include "resources/embedded.hpp"

namespace tavio::reference {

using nlohmann::json;

TrackCatalogue TrackCatalogue::loadEmbedded() {
    TrackCatalogue catalogue;
    for (const auto& file : resources::embeddedFiles()) {
        if (file.name.starts_with("tracks/") && file.name.ends_with(".json")) catalogue.add(file.content);
    }
    return catalogue;
}

void TrackCatalogue::add(std::string_view fileText) {
    json track = json::parse(fileText);
    auto caseType = track.at("caseType").get<std::string>();
    auto role = track.at("role").get<std::string>();
    // A track must name its first stage among its stages, and its event codes once each.
    std::set<std::string> stages;
    for (const auto& stage : track.at("stages")) stages.insert(stage.at("code").get<std::string>());
    if (!stages.count(track.at("initialStage").get<std::string>())) {
        throw std::runtime_error("track " + caseType + ":" + role + " starts at an unknown stage");
    }
    std::set<std::string> events;
    for (const auto& event : track.at("events")) {
        if (!events.insert(event.at("code").get<std::string>()).second) {
            throw std::runtime_error("track " + caseType + ":" + role + " repeats an event code");
        }
        if (!event.at("payloadSchema").is_object()) throw std::runtime_error("event without payload schema");
    }
    tracks_[{caseType, role}] = std::move(track);
}

json TrackCatalogue::list() const {
    json entries = json::array();
    for (const auto& [key, track] : tracks_) {
        entries.push_back({{"caseType", key.first}, {"role", key.second}, {"name", track["name"]},
                           {"version", track["version"]}});
    }
    return entries;
}

std::optional<json> TrackCatalogue::find(const std::string& caseType, const std::string& role) const {
    auto found = tracks_.find({caseType, role});
    if (found == tracks_.end()) return std::nullopt;
    return found->second;
}

}  // namespace tavio::reference
