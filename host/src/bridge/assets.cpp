/*
 * Holds the embedded interface files in a vector sorted by path, so each lookup is a binary
 * search. It maps a browser request path onto one of them. resolve strips query and fragment,
 * percent-decodes, and drops leading slashes. It then tries the exact path, the path plus ".html",
 * and finally the entry page. mediaTypeFor picks a Content-Type from the extension of the last
 * path segment.
 */
#include "bridge/assets.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.hpp"

namespace tavio::bridge {

AssetTable::AssetTable(std::vector<Asset> assets) : assets_(std::move(assets)) {
    // find relies on this order for lower_bound; both sort the string_views with the same
    // byte-wise comparison.
    std::sort(assets_.begin(), assets_.end(), [](const Asset& a, const Asset& b) { return a.path < b.path; });
}

const Asset* AssetTable::find(std::string_view path) const {
    auto it = std::lower_bound(assets_.begin(), assets_.end(), path,
                               [](const Asset& a, std::string_view p) { return a.path < p; });
    // lower_bound yields the first path not less than the request, which is a hit only when it is
    // equal.
    if (it == assets_.end() || it->path != path) return nullptr;
    return &*it;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after '%'; a truncated or non-hex escape such as "%4" or
        // "%zz" is copied literally.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "%2F" gives hi 2 and lo 15, so 2*16+15 = 47, a '/'.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

const Asset* AssetTable::resolve(std::string_view requestPath) const {
    const auto cut = requestPath.find_first_of("?#");
    // The cut happens before decoding, so an encoded "%3F" stays in the path as a literal '?'.
    std::string path = percentDecode(requestPath.substr(0, cut));
    const auto first = path.find_first_not_of('/');
    // "///app" becomes "app"; a path of only slashes, such as "/", becomes empty and falls through
    // to the entry page.
    path = first == std::string::npos ? std::string() : path.substr(first);
    if (!path.empty()) {
        if (const Asset* exact = find(path)) return exact;
        // A request for "cases" finds "cases.html" when no asset is named exactly "cases".
        if (const Asset* page = find(path + ".html")) return page;
    }
    return find("index.html");
}

std::string_view mediaTypeFor(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".wasm", "application/wasm"},
        {".pdf", "application/pdf"},
    }};
    const auto slash = path.rfind('/');
    // Taking the last segment first keeps a dot in a directory name, as in "v1.2/app", from
    // counting as an extension.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    // Lower-casing lets "LOGO.PNG" match ".png"; "a.tar.gz" is judged by ".gz" alone and gets
    // octet-stream.
    const std::string ext = text::asciiLower(name.substr(dot));
    for (const auto& [known, type] : kTypes) {
        if (ext == known) return type;
    }
    return "application/octet-stream";
}

}  // namespace tavio::bridge
