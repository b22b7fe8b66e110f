/*
 * Parses and checks the update manifest the updater fetches. readManifest validates its fields and
 * uses compareVersions to decide whether the release is newer than the running version. It then
 * picks the first platform entry that matches platformKeys. Versions are three numbers with an
 * optional pre-release tag, and pub_date must pass isRfc3339DateTime.
 */
#include "plugins/updater/manifest.hpp"

#include <charconv>

namespace tavio::plugins::updater {

namespace {

// After a successful parseVersion, numbers holds exactly three values, and preRelease is empty for
// a plain release.
struct Version {
    std::vector<unsigned long> numbers;  // major, minor, patch
    std::string preRelease;
};

// Strips a leading v or V, then build metadata after '+', then a pre-release tag after the first
// '-', which must not be empty. Traced: "v1.2.3-beta+7" gives {1,2,3} and "beta", while "1.2"
// fails with only two numbers.
std::optional<Version> parseVersion(std::string_view text) {
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    if (const auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
    Version version;
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        version.preRelease = std::string(text.substr(dash + 1));
        if (version.preRelease.empty()) return std::nullopt;
        text = text.substr(0, dash);
    }
    while (true) {
        const auto dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        unsigned long value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Rejects an empty part, as in "1..2", any non-digit text after the digits, and numbers
        // too large for unsigned long.
        if (part.empty() || ec != std::errc{} || ptr != part.data() + part.size()) return std::nullopt;
        version.numbers.push_back(value);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    if (version.numbers.size() != 3) return std::nullopt;
    return version;
}

// Reads exactly count decimal digits starting at at, and fails without writing value when the text
// is too short or a character is not a digit.
bool digits(std::string_view text, std::size_t at, std::size_t count, int* value) {
    if (at + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

}  // namespace

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
    auto x = parseVersion(a);
    auto y = parseVersion(b);
    if (!x || !y) return std::nullopt;
    // Vectors compare element by element, so 1.10.0 is newer than 1.9.5.
    if (x->numbers != y->numbers) return x->numbers < y->numbers ? -1 : 1;
    if (x->preRelease == y->preRelease) return 0;
    if (x->preRelease.empty()) return 1;  // 1.0.0 is newer than 1.0.0-beta
    if (y->preRelease.empty()) return -1;
    // Pre-release tags are compared as whole strings byte by byte, so "alpha" sorts before "beta".
    return x->preRelease < y->preRelease ? -1 : 1;
}

bool isRfc3339DateTime(std::string_view t) {
    int year, month, day, hour, minute, second;
    // The size test can follow the first digits call because that call checks its own bounds; 20
    // is the 19 fixed characters plus at least one zone character.
    if (!digits(t, 0, 4, &year) || t.size() < 20 || t[4] != '-' || !digits(t, 5, 2, &month) || t[7] != '-' ||
        !digits(t, 8, 2, &day) || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') || !digits(t, 11, 2, &hour) ||
        t[13] != ':' || !digits(t, 14, 2, &minute) || t[16] != ':' || !digits(t, 17, 2, &second)) {
        return false;
    }
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The table allows February 29, and the leap test drops it in years not divisible by 4, or
    // divisible by 100 but not by 400.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return false;
    // A second of 60 is allowed for leap seconds.
    if (hour > 23 || minute > 59 || second > 60) return false;
    std::size_t at = 19;
    if (at < t.size() && t[at] == '.') {
        ++at;
        const std::size_t start = at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
        if (at == start) return false;
    }
    if (at == t.size()) return false;
    // 'Z' must be the last character; an offset such as "+08:00" must be exactly six characters
    // and end the text.
    if ((t[at] == 'Z' || t[at] == 'z') && at + 1 == t.size()) return true;
    int offsetHour, offsetMinute;
    return (t[at] == '+' || t[at] == '-') && at + 6 == t.size() && digits(t, at + 1, 2, &offsetHour) &&
           t[at + 3] == ':' && digits(t, at + 4, 2, &offsetMinute) && offsetHour <= 23 && offsetMinute <= 59;
}

// Chosen at compile time from the target OS and CPU; every non-Apple build gets the linux keys.
std::vector<std::string> platformKeys() {
#if defined(__x86_64__)
    const std::string cpu = "x86_64";
#elif defined(__aarch64__)
    const std::string cpu = "aarch64";
#else
    const std::string cpu = "unknown";
#endif
#if defined(__APPLE__)
    return {"darwin-" + cpu, "darwin-" + cpu + "-app"};
#else
    // The Linux release is the signed program file itself.
    return {"linux-" + cpu, "linux-" + cpu + "-bin"};
#endif
}

// Version and pub_date are checked even when the release is not newer, but platforms is required
// only for a newer release.
Result<std::optional<Release>> readManifest(long status, std::string_view body, std::string_view currentVersion,
                                            const std::vector<std::string>& keys) {
    if (status == 204) return std::optional<Release>();
    if (status < 200 || status > 299) return fail("检查更新失败：服务器返回状态 " + std::to_string(status));
    // Parsing without exceptions yields a discarded value on bad JSON, which becomes an error
    // here.
    const auto manifest = nlohmann::json::parse(body, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) return fail("更新清单不是有效的 JSON 对象");
    Release release;
    release.rawJson = std::string(body);
    if (!manifest.contains("version") || !manifest["version"].is_string()) return fail("更新清单缺少 version");
    release.version = manifest["version"].get<std::string>();
    if (release.version.starts_with('v') || release.version.starts_with('V')) release.version.erase(0, 1);
    const auto newer = compareVersions(release.version, currentVersion);
    if (!newer) return fail("更新清单的版本号无效：" + release.version);
    if (manifest.contains("notes") && manifest["notes"].is_string()) release.notes = manifest["notes"].get<std::string>();
    if (manifest.contains("pub_date") && !manifest["pub_date"].is_null()) {
        if (!manifest["pub_date"].is_string() || !isRfc3339DateTime(manifest["pub_date"].get<std::string>())) {
            return fail("更新清单的发布时间无效：" + manifest["pub_date"].dump());
        }
        release.pubDate = manifest["pub_date"].get<std::string>();
    }
    if (*newer <= 0) return std::optional<Release>();
    if (!manifest.contains("platforms") || !manifest["platforms"].is_object()) return fail("更新清单缺少 platforms");
    // The first key present wins; an entry that is present but malformed fails at once rather than
    // falling through to the next key.
    for (const auto& key : keys) {
        auto it = manifest["platforms"].find(key);
        if (it == manifest["platforms"].end()) continue;
        if (!it->is_object() || !it->contains("url") || !(*it)["url"].is_string() || !it->contains("signature") ||
            !(*it)["signature"].is_string()) {
            return fail("更新清单中 " + key + " 的条目无效");
        }
        release.url = (*it)["url"].get<std::string>();
        release.signature = (*it)["signature"].get<std::string>();
        return std::optional<Release>(std::move(release));
    }
    // keys must not be empty, since its first entry names the platform in this message.
    return fail("更新清单中没有本平台（" + keys.front() + "）的安装包");
}

}  // namespace tavio::plugins::updater
