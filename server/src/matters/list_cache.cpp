#include "matters/list_cache.hpp"

namespace tavio::matters {

ListCache::Keys ListCache::find(const std::string& list, std::uint64_t generation) const {
    std::lock_guard guard(mutex_);
    auto it = entries_.find(list);
    if (it == entries_.end() || it->second.generation != generation) return nullptr;
    return it->second.keys;
}

void ListCache::keep(const std::string& list, std::uint64_t generation, Keys keys) {
    std::lock_guard guard(mutex_);
    if (entries_.size() >= kMostLists && !entries_.contains(list)) {
        // Entries of older generations can never answer again; when all are current, the
        // cache starts over (a list no longer kept is only read again).
        std::erase_if(entries_, [&](const auto& entry) { return entry.second.generation != generation; });
        if (entries_.size() >= kMostLists) entries_.clear();
    }
    entries_.insert_or_assign(list, Entry{generation, std::move(keys)});
}

}  // namespace tavio::matters
