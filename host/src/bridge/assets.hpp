#pragma once
// The table of interface files compiled into the program and the rules by which a
// requested path finds its file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavio::bridge {

struct Asset {
    std::string_view path;  // relative to the interface root, "/"-separated, no leading "/"
    std::span<const std::uint8_t> bytes;
};

class AssetTable {
public:
    explicit AssetTable(std::vector<Asset> assets);

    const Asset* find(std::string_view path) const;

    // The file that answers a request path: the path itself; else the path + ".html";
    // else the entry page "index.html". The query and fragment are ignored, "%xx"
    // escapes are decoded, and "/" names the entry page. Null only when the table has
    // no entry page.
    const Asset* resolve(std::string_view requestPath) const;

    std::size_t size() const { return assets_.size(); }

private:
    std::vector<Asset> assets_;  // sorted by path
};

// The media type by file extension (with "; charset=utf-8" for text types);
// "application/octet-stream" for unknown extensions.
std::string_view mediaTypeFor(std::string_view path);

// "%xx" escapes decoded; other text unchanged.
std::string percentDecode(std::string_view text);

}  // namespace tavio::bridge
