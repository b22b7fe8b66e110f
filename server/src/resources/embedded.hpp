#pragma once
// The service's read-only data (case-cause dictionaries, procedural tracks, the terms and
// privacy pages), built into the program from server/data so it runs from any folder.

#include <optional>
#include <string_view>
#include <vector>

namespace tavio::resources {

struct EmbeddedFile {
    std::string_view name;     // path under server/data, e.g. "tracks/civil-plaintiff.json"
    std::string_view content;
};

const std::vector<EmbeddedFile>& embeddedFiles();

inline std::optional<std::string_view> embeddedFile(std::string_view name) {
    for (const auto& f : embeddedFiles()) {
        if (f.name == name) return f.content;
    }
    return std::nullopt;
}

}  // namespace tavio::resources
