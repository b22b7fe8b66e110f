#pragma once
// Host-to-page calls: page callbacks (functions the page registered with
// transformCallback) and ordered channels built on them.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tavio::bridge {

// Where host-to-page calls go. The window implements it by running a script in the
// page; implementations accept calls from any thread and keep their order.
class PageCallbacks {
public:
    virtual ~PageCallbacks() = default;
    virtual void call(std::uint64_t callbackId, const nlohmann::ordered_json& payload) = 0;
};

// The script that hands `payload` to the page callback `callbackId`. Byte values travel
// as base64 texts beside the JSON and reach the callback as ArrayBuffers.
std::string callbackScript(std::uint64_t callbackId, const nlohmann::ordered_json& payload);

// An ordered stream of messages to one page callback: records {index, message} and
// finally {index, end: true}. Thread-safe; nothing is sent after the end.
class Channel {
public:
    Channel(std::shared_ptr<PageCallbacks> page, std::uint64_t callbackId);
    ~Channel();  // ends the channel if nobody did

    void send(nlohmann::ordered_json message);
    void end();
    std::uint64_t callbackId() const { return id_; }

private:
    std::shared_ptr<PageCallbacks> page_;
    std::uint64_t id_;
    std::mutex mutex_;
    std::uint64_t nextIndex_ = 0;
    bool ended_ = false;
};

// The callback id of a channel argument, which the page writes as "__CHANNEL__:" + id.
std::optional<std::uint64_t> parseChannelId(const nlohmann::json& value);

}  // namespace tavio::bridge
