/*
 * Maps request paths onto files under a canonical root and serves them by file path, not from
 * memory. resolve() decodes each segment, refuses hidden names and embedded separators,
 * canonicalizes the result and checks that it still lies under the root. serve() uses it, falls
 * back to index.html for paths without an extension, and picks the content type and caching
 * header.
 */
#include "api/static_files.hpp"

#include <algorithm>
#include <system_error>

#include "api/url.hpp"

namespace tavio::api {

namespace fs = std::filesystem;

// The extension is lower-cased first, so "logo.PNG" gets image/png. Unknown or missing extensions
// get application/octet-stream.
std::string_view contentTypeFor(const fs::path& file) {
    auto ext = file.extension().string();
    for (auto& c : ext) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".json" || ext == ".map") return "application/json; charset=utf-8";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".gif") return "image/gif";
    if (ext == ".webp") return "image/webp";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".woff") return "font/woff";
    if (ext == ".ttf") return "font/ttf";
    if (ext == ".otf") return "font/otf";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".pdf") return "application/pdf";
    return "application/octet-stream";
}

// A root that does not exist or cannot be canonicalized leaves root_ empty, and resolve() then
// refuses every path.
StaticFiles::StaticFiles(fs::path root) {
    std::error_code ec;
    auto canonical = fs::canonical(root, ec);
    root_ = ec ? fs::path() : canonical;
}

std::optional<fs::path> StaticFiles::resolve(std::string_view path) const {
    if (root_.empty()) return std::nullopt;
    fs::path relative;
    for (auto segment : splitPath(path)) {
        auto decoded = percentDecode(segment);
        // No escapes out of the folder, no hidden files, no separators smuggled in a segment.
        if (!decoded || decoded->empty() || decoded->front() == '.' || decoded->find('/') != std::string::npos ||
            decoded->find('\\') != std::string::npos) {
            return std::nullopt;
        }
        relative /= *decoded;
    }
    // The bare path "/" has no segments, so it names index.html.
    if (relative.empty()) relative = "index.html";
    std::error_code ec;
    auto file = fs::canonical(root_ / relative, ec);
    if (ec) return std::nullopt;
    // A symbolic link that leads out of the folder is not served.
    auto [rootEnd, fileIt] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    if (rootEnd != root_.end()) return std::nullopt;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

Response StaticFiles::serve(const Request& request) const {
    if (request.method != Method::Get && request.method != Method::Head) {
        return Response::text(405, "text/plain; charset=utf-8", "不支持该请求方法");
    }
    auto file = resolve(request.path);
    bool fallback = false;
    if (!file) {
        // Paths with a file extension are real files that are missing; anything else is a
        // route of the interface itself.
        auto last = splitPath(request.path);
        // "/matters/42" has no '.' in its last segment, so index.html is served for it; a missing
        // "/logo.png" gets a 404.
        bool looksLikeFile = !last.empty() && last.back().find('.') != std::string_view::npos;
        if (!looksLikeFile) {
            file = resolve("/index.html");
            fallback = true;
        }
    }
    if (!file) {
        // With no index.html at all the interface was never built, so the build hint page is shown
        // instead of a plain 404.
        if (root_.empty() || !resolve("/index.html")) {
            return Response::text(404, "text/html; charset=utf-8",
                                  "<!doctype html><meta charset=\"utf-8\"><title>Tavio</title>"
                                  "<p>界面尚未构建：请先运行 make build。</p>");
        }
        return Response::text(404, "text/plain; charset=utf-8", "文件不存在");
    }
    Response r;
    r.contentType = std::string(contentTypeFor(*file));
    r.filePath = file->string();
    // Built assets carry a content hash in their names and never change; pages must be fresh.
    bool hashed = request.path.starts_with("/assets/") && !fallback;
    r.headers.emplace_back("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
    return r;
}

}  // namespace tavio::api
