#pragma once
// Host-side objects the page knows by a numeric resource id (`rid`): HTTP requests and
// bodies, update handles. Closing a resource frees what it holds on the host.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace tavio::bridge {

class Resource {
public:
    virtual ~Resource() = default;
    // Called once when the page closes the resource or the table drops it.
    virtual void close() {}
};

class ResourceTable {
public:
    ~ResourceTable();  // closes what is left

    std::uint32_t add(std::shared_ptr<Resource> resource);

    template <class T>
    std::shared_ptr<T> get(std::uint32_t rid) const {
        return std::dynamic_pointer_cast<T>(find(rid));
    }

    // Removes the entry without closing it.
    std::shared_ptr<Resource> take(std::uint32_t rid);

    // Removes and closes; false when there is no such resource.
    bool close(std::uint32_t rid);

    std::size_t size() const;

private:
    std::shared_ptr<Resource> find(std::uint32_t rid) const;

    mutable std::mutex mutex_;
    std::map<std::uint32_t, std::shared_ptr<Resource>> entries_;
    std::uint32_t nextId_ = 1;
};

}  // namespace tavio::bridge
