#pragma once
// The file formats the store accepts (main.files.formats): extensions, content type and how
// the text is read. Uploads of any other content type are refused.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::files {

// Every upload is at most this large (20 MB).
inline constexpr std::int64_t kMaxUploadBytes = 20 * 1024 * 1024;

struct Format {
    std::vector<std::string_view> extensions;
    std::string_view contentType;
};

const std::vector<Format>& formats();
// The content type in lower case without parameters, when it is one of the formats.
std::optional<std::string> acceptedType(std::string_view contentType);
nlohmann::json formatsBody();

}  // namespace tavio::files
