/*
 * Packs and unpacks values that carry bytes between host and page. decodeFrame reads the
 * little-endian length and parses that JSON without exceptions. It then swaps each marker for a
 * copy of a slice of the trailing bytes. encodeFrame walks the value depth-first, appends each
 * binary to one blob buffer and leaves [offset, length] markers. encodeResult picks raw bytes,
 * plain JSON or a frame.
 */
#include "bridge/ipc_frame.hpp"

#include <cstring>

namespace tavio::bridge {

namespace {

using nlohmann::json;

Result<void> replaceMarkers(json& value, std::span<const std::uint8_t> blobs) {
    if (value.is_object()) {
        // Only an object whose single key is the marker counts; an object with the marker plus
        // other keys is walked as ordinary data.
        if (value.size() == 1 && value.contains(kBytesMarker)) {
            const json& where = value[std::string(kBytesMarker)];
            if (!where.is_array() || where.size() != 2 || !where[0].is_number_unsigned() ||
                !where[1].is_number_unsigned()) {
                return fail("命令参数中的二进制数据标记无效");
            }
            const auto offset = where[0].get<std::uint64_t>();
            const auto length = where[1].get<std::uint64_t>();
            // Written so neither test can overflow: offset 10 with length 5 against 12 blob bytes
            // fails because 5 > 12 - 10.
            if (offset > blobs.size() || length > blobs.size() - offset) {
                return fail("命令参数中的二进制数据越界");
            }
            // The bytes are copied, so the decoded value does not refer to the frame buffer.
            value = json::binary(json::binary_t::container_type(blobs.begin() + offset,
                                                                 blobs.begin() + offset + length));
            return {};
        }
        for (auto& [key, member] : value.items()) {
            if (auto r = replaceMarkers(member, blobs); !r) return r;
        }
    } else if (value.is_array()) {
        for (auto& element : value) {
            if (auto r = replaceMarkers(element, blobs); !r) return r;
        }
    }
    return {};
}

using ojson = nlohmann::ordered_json;

ojson extractBinaries(const ojson& value, Bytes& blobs) {
    if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        ojson marker = ojson::object();
        // The offset is the blob size before appending, so binaries of 3 and 5 bytes get [0,3] and
        // [3,5].
        marker[std::string(kBytesMarker)] = ojson::array({blobs.size(), bytes.size()});
        blobs.insert(blobs.end(), bytes.begin(), bytes.end());
        return marker;
    }
    if (value.is_object()) {
        ojson out = ojson::object();
        for (const auto& [key, member] : value.items()) out[key] = extractBinaries(member, blobs);
        return out;
    }
    if (value.is_array()) {
        ojson out = ojson::array();
        for (const auto& element : value) out.push_back(extractBinaries(element, blobs));
        return out;
    }
    return value;
}

}  // namespace

Result<nlohmann::json> decodeFrame(std::span<const std::uint8_t> frame) {
    if (frame.size() < 4) return fail("命令数据不完整");
    const std::uint32_t length = static_cast<std::uint32_t>(frame[0]) | (static_cast<std::uint32_t>(frame[1]) << 8) |
                                 (static_cast<std::uint32_t>(frame[2]) << 16) |
                                 (static_cast<std::uint32_t>(frame[3]) << 24);
    // Comparing against size - 4, which cannot wrap after the check above, means a huge declared
    // length cannot overflow.
    if (length > frame.size() - 4) return fail("命令数据不完整");
    const auto text = frame.subspan(4, length);
    // With exceptions off, malformed JSON yields a discarded value instead of throwing.
    json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return fail("命令参数不是有效的 JSON");
    // Everything after the JSON text is the raw part that the markers point into.
    if (auto r = replaceMarkers(value, frame.subspan(4 + length)); !r) return r.error();
    return value;
}

Bytes encodeFrame(const nlohmann::ordered_json& value) {
    Bytes blobs;
    const ojson plain = extractBinaries(value, blobs);
    // Invalid UTF-8 is replaced rather than throwing; ASCII escaping is off, so non-ASCII text
    // stays as UTF-8.
    const std::string text = plain.dump(-1, ' ', false, json::error_handler_t::replace);
    Bytes frame;
    frame.reserve(4 + text.size() + blobs.size());
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    for (char c : text) frame.push_back(static_cast<std::uint8_t>(c));
    frame.insert(frame.end(), blobs.begin(), blobs.end());
    return frame;
}

bool containsBinary(const nlohmann::ordered_json& value) {
    if (value.is_binary()) return true;
    if (value.is_object() || value.is_array()) {
        // Iterating an object visits its member values, so one loop covers both container kinds.
        for (const auto& element : value) {
            if (containsBinary(element)) return true;
        }
    }
    return false;
}

EncodedReply encodeResult(const nlohmann::ordered_json& result) {
    if (result.is_binary()) {
        const auto& bytes = result.get_binary();
        return {"application/octet-stream", Bytes(bytes.begin(), bytes.end())};
    }
    // A result with no binary anywhere goes out as JSON text; only values that mix JSON and bytes
    // are framed.
    if (!containsBinary(result)) {
        const std::string text = result.dump(-1, ' ', false, json::error_handler_t::replace);
        return {"application/json", Bytes(text.begin(), text.end())};
    }
    return {std::string(kFrameMediaType), encodeFrame(result)};
}

}  // namespace tavio::bridge
