#include "core/paths.hpp"

#include <system_error>

#include "core/text.hpp"

namespace tavio::core {

std::string pathText(const std::filesystem::path& path) {
    return text::bytesAsText(path.native());
}

std::filesystem::path pathFromText(std::string_view text) { return std::filesystem::path(text::textAsBytes(text)); }

Result<std::filesystem::path> canonicalPath(const std::filesystem::path& path) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(path, ec);
    if (ec) return fail(ec.message());
    return resolved;
}

bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return false;
        ++p;
    }
    return true;
}

std::optional<std::string> lastComponent(const std::filesystem::path& path) {
    std::string raw = path.native();
    while (raw.size() > 1 && raw.back() == '/') raw.pop_back();
    const auto slash = raw.rfind('/');
    std::string name = slash == std::string::npos ? raw : raw.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

}  // namespace tavio::core
