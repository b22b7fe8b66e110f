#pragma once
// The built interface served from a folder: a request path names a file inside it, never
// outside; a path that names no file gets index.html so the interface's own routes work
// when a page is reloaded in a browser.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "api/message.hpp"

namespace tavio::api {

class StaticFiles {
public:
    // An empty or missing folder serves a short Chinese page that says the interface is not built.
    explicit StaticFiles(std::filesystem::path root);

    Response serve(const Request& request) const;

    // The file inside the root that a request path names, when it exists and is a regular file.
    std::optional<std::filesystem::path> resolve(std::string_view path) const;

private:
    std::filesystem::path root_;
};

std::string_view contentTypeFor(const std::filesystem::path& file);

}  // namespace tavio::api
