#pragma once
// The keys of a filtered list's matters in list order, kept for the state of the store they
// were read from. Paging through a list, or a team opening the same list, then reads the
// matches and their total once; the page's rows are still read from the store. Any change
// to the store retires every entry (see storage::Database::generation).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavio::matters {

class ListCache {
public:
    using Keys = std::shared_ptr<const std::vector<std::int64_t>>;

    // The keys read for this list at this generation, or null.
    Keys find(const std::string& list, std::uint64_t generation) const;
    void keep(const std::string& list, std::uint64_t generation, Keys keys);

private:
    static constexpr std::size_t kMostLists = 64;
    struct Entry {
        std::uint64_t generation;
        Keys keys;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace tavio::matters
