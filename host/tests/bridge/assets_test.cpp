/*
 * Tests how AssetTable maps a request path to a stored asset, and how mediaTypeFor picks a content
 * type from a file extension. The resolution cases cover several rules: query strings and
 * fragments are dropped, percent-encoded UTF-8 is decoded, ".html" is tried after a bare path, and
 * unknown paths fall back to index.html. The media-type cases show that extension matching ignores
 * case and that files without an extension become octet-stream.
 */
#include <gtest/gtest.h>

#include <string>

#include "bridge/assets.hpp"

namespace tavio::bridge {
namespace {

// Views the literal's bytes without copying. The literals are static, so the spans stay valid for
// as long as the table lives.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

AssetTable sampleTable() {
    return AssetTable({
        {"index.html", bytesOf("<entry>")},
        {"assets/app-1a2b.js", bytesOf("js")},
        {"assets/app-1a2b.css", bytesOf("css")},
        {"privacy.html", bytesOf("<privacy>")},
        {"pcm-worklet.js", bytesOf("worklet")},
        {"fonts/思源.woff2", bytesOf("font")},
    });
}

TEST(AssetTableTest, ResolvesWithTheFallbackRules) {
    const AssetTable table = sampleTable();
    struct Case {
        const char* request;
        const char* served;
    };
    // Client-side routes and missing assets both get the entry page. A leading "/../" still lands
    // on index.html, and a doubled leading slash still finds the stylesheet.
    const Case cases[] = {
        {"/", "index.html"},
        {"", "index.html"},
        {"/index.html", "index.html"},
        {"/assets/app-1a2b.js", "assets/app-1a2b.js"},
        {"/assets/app-1a2b.js?v=3#x", "assets/app-1a2b.js"},
        {"/privacy", "privacy.html"},            // path + ".html"
        {"/privacy?from=login", "privacy.html"},
        {"/matters/42/overview", "index.html"},  // client-side route
        {"/assets/missing.js", "index.html"},
        {"/pcm-worklet.js", "pcm-worklet.js"},
        {"/fonts/%E6%80%9D%E6%BA%90.woff2", "fonts/思源.woff2"},
        {"/../index.html", "index.html"},
        {"//assets/app-1a2b.css", "assets/app-1a2b.css"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const Asset* asset = table.resolve(c.request);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->path, c.served);
    }
}

// Without an index.html there is nothing to fall back to, so an unknown path yields null, while an
// exact match still resolves.
TEST(AssetTableTest, NoEntryPageMeansNoAnswer) {
    const AssetTable table({{"a.js", bytesOf("a")}});
    EXPECT_EQ(table.resolve("/missing"), nullptr);
    ASSERT_NE(table.resolve("/a.js"), nullptr);
}

TEST(AssetTableTest, MediaTypesByExtension) {
    struct Case {
        const char* path;
        const char* type;
    };
    // "assets/app.JS" shows that matching ignores case. "dir.v2/README" shows that a dot in a
    // folder name is not taken as the file's extension.
    const Case cases[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"assets/app.JS", "text/javascript; charset=utf-8"},
        {"assets/app.css", "text/css; charset=utf-8"},
        {"fonts/a.woff2", "font/woff2"},
        {"fonts/a.woff", "font/woff"},
        {"logo.svg", "image/svg+xml"},
        {"icon.png", "image/png"},
        {"manifest.json", "application/json"},
        {"README", "application/octet-stream"},
        {"dir.v2/README", "application/octet-stream"},
        {"data.bin", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mediaTypeFor(c.path), c.type);
    }
}

}  // namespace
}  // namespace tavio::bridge
