#include "bridge/resources.hpp"

#include <vector>

namespace tavio::bridge {

ResourceTable::~ResourceTable() {
    std::map<std::uint32_t, std::shared_ptr<Resource>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(entries_);
    }
    for (auto& [rid, resource] : left) resource->close();
}

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    const std::uint32_t rid = nextId_++;
    entries_.emplace(rid, std::move(resource));
    return rid;
}

std::shared_ptr<Resource> ResourceTable::find(std::uint32_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(rid);
    return it == entries_.end() ? nullptr : it->second;
}

std::shared_ptr<Resource> ResourceTable::take(std::uint32_t rid) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(rid);
    if (it == entries_.end()) return nullptr;
    auto resource = std::move(it->second);
    entries_.erase(it);
    return resource;
}

bool ResourceTable::close(std::uint32_t rid) {
    auto resource = take(rid);
    if (!resource) return false;
    resource->close();  // outside the lock: closing may post work elsewhere
    return true;
}

std::size_t ResourceTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace tavio::bridge
