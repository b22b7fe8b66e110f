#pragma once
// A recursive directory walk with a depth limit and a skip-this-subtree filter, and a
// one-level listing. Both work on open directory descriptors so that each entry costs
// one directory read and, when the caller asks, one stat relative to its folder.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace tavio::core {

enum class EntryKind { Directory, Regular, Symlink, Other };

// One entry met by the walk. The views stay valid only during the visit.
struct WalkEntry {
    int parentFd;              // the open folder that holds the entry
    std::string_view name;      // the entry's own name, raw bytes, NUL-terminated
    std::string_view relative;  // path below the walk's root, "/"-separated, raw bytes
    int depth;                  // 1 for entries directly inside the root
    EntryKind kind;             // symbolic links are reported as such, never followed
};

// Reads the metadata of the entry itself (a symbolic link is not followed); false when
// it cannot be read.
bool statEntry(const WalkEntry& entry, struct stat& info);

// Called for every entry in walk order (depth first). For a directory, returning false
// skips it and everything below.
using WalkVisitor = std::function<bool(const WalkEntry&)>;

enum class WalkOrder {
    Listing,  // each folder in the order the system lists it
    // Each folder's entries by their name bytes, a directory's name read as if it ended
    // in "/": the relative paths then come out in byte order without a sort at the end.
    ByName,
};

// Walks the folder down to `maxDepth` levels below it (directories at that depth are
// reported but not entered). Unreadable entries and folders are skipped silently.
// Returns false when the root itself cannot be opened.
bool walkTree(const std::filesystem::path& root, int maxDepth, const WalkVisitor& visit,
              WalkOrder order = WalkOrder::Listing);

// One entry of a single folder's listing.
struct ListedEntry {
    std::string name;   // raw bytes
    bool isDirectory;  // symbolic links followed
};

// Lists one folder in the system's order, skipping entries that cannot be read. The
// error is the system's text for a folder that cannot be opened or read.
Result<std::vector<ListedEntry>> listDirectory(const std::filesystem::path& folder);

}  // namespace tavio::core
