#pragma once
// Procedural tracks (程序线): per case type and our role, the stages of the procedure and
// the case events that can be recorded, read from the data built into the program.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tavio::reference {

class TrackCatalogue {
public:
    // Loads every "tracks/*.json"; a malformed track throws.
    static TrackCatalogue loadEmbedded();
    void add(std::string_view fileText);

    // caseType, role, name and version of every modelled track.
    nlohmann::json list() const;
    std::optional<nlohmann::json> find(const std::string& caseType, const std::string& role) const;

private:
    std::map<std::pair<std::string, std::string>, nlohmann::json> tracks_;
};

}  // namespace tavio::reference
