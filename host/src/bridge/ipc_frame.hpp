#pragma once
// How values with bytes in them cross between the page and the host without becoming
// arrays of numbers. A frame is a 4-byte little-endian length, that many bytes of JSON
// text, then the raw bytes; inside the JSON each byte value stands as
// {"__tavio_bytes__": [offset, length]} pointing into the raw part. On the host side a
// byte value is a JSON binary value.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace tavio::bridge {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::string_view kBytesMarker = "__tavio_bytes__";

// Reads a frame into a JSON value with binary values in place of the markers.
Result<nlohmann::json> decodeFrame(std::span<const std::uint8_t> frame);

// Writes a value as a frame (binary values become markers).
Bytes encodeFrame(const nlohmann::ordered_json& value);

// True when the value holds a binary value anywhere.
bool containsBinary(const nlohmann::ordered_json& value);

// The body and media type a command's result is answered with: raw bytes for a result
// that is one binary value, JSON text when there are no bytes in it, a frame otherwise.
struct EncodedReply {
    std::string contentType;
    Bytes body;
};
EncodedReply encodeResult(const nlohmann::ordered_json& result);

inline constexpr std::string_view kFrameMediaType = "application/x-tavio-frame";

}  // namespace tavio::bridge
