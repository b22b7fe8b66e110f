/*
 * Turns host-to-page messages into scripts and orders them per callback. callbackScript swaps each
 * binary value for a marker holding its index into a side array of base64 texts, then emits a
 * guarded call to the page bridge's __receive. Channel numbers each record under a mutex. It
 * closes with an end record carrying the next index, and the destructor ends it as well.
 */
#include "bridge/channel.hpp"

#include <charconv>

#include "bridge/ipc_frame.hpp"
#include "core/digest.hpp"

namespace tavio::bridge {

namespace {

using ojson = nlohmann::ordered_json;

ojson takeBinaries(const ojson& value, ojson& blobs) {
    if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        ojson marker = ojson::object();
        // Unlike frames, this marker is an index into blobs, not a byte offset: the first binary
        // gets 0, the next 1.
        marker[std::string(kBytesMarker)] = blobs.size();
        blobs.push_back(core::base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        return marker;
    }
    if (value.is_object()) {
        ojson out = ojson::object();
        for (const auto& [key, member] : value.items()) out[key] = takeBinaries(member, blobs);
        return out;
    }
    if (value.is_array()) {
        ojson out = ojson::array();
        for (const auto& element : value) out.push_back(takeBinaries(element, blobs));
        return out;
    }
    return value;
}

}  // namespace

std::string callbackScript(std::uint64_t callbackId, const nlohmann::ordered_json& payload) {
    ojson blobs = ojson::array();
    const ojson plain = takeBinaries(payload, blobs);
    // ASCII-only JSON is a valid script expression whatever the text holds.
    const auto dump = [](const ojson& v) { return v.dump(-1, ' ', true, ojson::error_handler_t::replace); };
    // The guard turns the script into a no-op when the page has no bridge object, instead of
    // raising an error there.
    return "window.__TAVIO_BRIDGE__&&window.__TAVIO_BRIDGE__.__receive(" + std::to_string(callbackId) + "," +
           dump(plain) + "," + dump(blobs) + ")";
}

Channel::Channel(std::shared_ptr<PageCallbacks> page, std::uint64_t callbackId)
    : page_(std::move(page)), id_(callbackId) {}

Channel::~Channel() { end(); }

void Channel::send(nlohmann::ordered_json message) {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    ojson record = ojson::object();
    // Indexes run 0, 1, 2 and so on under the lock, so concurrent senders still produce gap-free,
    // ordered records.
    record["index"] = nextIndex_++;
    record["message"] = std::move(message);
    page_->call(id_, record);
}

void Channel::end() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    ojson record = ojson::object();
    // The end record takes the next unused index; after two sends it carries index 2, which tells
    // the page how many messages came before.
    record["index"] = nextIndex_;
    record["end"] = true;
    page_->call(id_, record);
}

std::optional<std::uint64_t> parseChannelId(const nlohmann::json& value) {
    static constexpr std::string_view kPrefix = "__CHANNEL__:";
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    // At least one character must follow the prefix, so "__CHANNEL__:" alone is rejected.
    if (text.size() <= kPrefix.size() || text.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    std::uint64_t id = 0;
    const char* begin = text.data() + kPrefix.size();
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, id);
    // Trailing text as in "__CHANNEL__:12x" fails, as do signs and values that do not fit in
    // uint64.
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return id;
}

}  // namespace tavio::bridge
