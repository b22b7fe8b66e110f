#pragma once
// The files folder discovery cares about: regular files (links are not followed) with
// one of fourteen document, image and archive extensions, found by a walk of at most
// six levels that skips ignored folders.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/dir_walk.hpp"

namespace tavio::scanner {

inline constexpr int kMaxWalkDepth = 6;

// The media type of a recognised extension (ASCII case ignored); none for any other name.
std::optional<std::string_view> recognisedMimeType(std::string_view fileName);

// The walk filter: a directory whose name is ignored is skipped with all below it;
// every other entry is visited.
bool shouldVisit(const core::WalkEntry& entry);

// Modification time in whole seconds since the epoch; none before the epoch.
std::optional<std::int64_t> modifiedSeconds(const struct stat& info);

struct RecognisedFile {
    const core::WalkEntry& entry;
    const struct stat& info;
    std::string_view mimeType;
};

// Calls `visit` for every recognised file below `folder`, in walk order. Unreadable
// entries are skipped. Returns false when the folder itself cannot be opened.
bool walkRecognisedFiles(const std::filesystem::path& folder,
                         const std::function<void(const RecognisedFile&)>& visit,
                         core::WalkOrder order = core::WalkOrder::Listing);

}  // namespace tavio::scanner
