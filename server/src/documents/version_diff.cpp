/*
 * Compares two versions of a document's sections by key and, for prose and list content, line by
 * line through a longest-common-subsequence table. versionDiff() labels each section added, same,
 * changed or removed, and attaches diffLines() results as op/text paragraphs where its content
 * splits into lines.
 */
#include "documents/version_diff.hpp"

#include <cstdint>

namespace tavio::documents {

using nlohmann::json;

std::vector<LineOp> diffLines(const std::vector<std::string>& a, const std::vector<std::string>& b, std::size_t maxCells) {
    const std::size_t m = a.size(), n = b.size();
    std::vector<LineOp> out;
    // Past maxCells no alignment is tried: every old line is deleted, then every new line
    // inserted. An empty side makes the product 0 and takes the table path.
    if (m * n > maxCells) {
        for (const auto& l : a) out.push_back({"delete", l});
        for (const auto& l : b) out.push_back({"insert", l});
        return out;
    }
    std::vector<std::uint32_t> table((m + 1) * (n + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return table[i * (n + 1) + j]; };
    // at(i, j) is the length of the longest common subsequence of a[i..] and b[j..], filled from
    // the end; the extra row and column stay 0 for empty suffixes.
    for (std::size_t i = m; i-- > 0;) {
        for (std::size_t j = n; j-- > 0;) {
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    std::size_t i = 0, j = 0;
    while (i < m || j < n) {
        if (i < m && j < n && a[i] == b[j]) {
            out.push_back({"equal", a[i]});
            ++i, ++j;
        } else if (j == n || (i < m && at(i + 1, j) >= at(i, j + 1))) {
            out.push_back({"delete", a[i++]});
        } else {
            out.push_back({"insert", b[j++]});
        }
    }
    return out;
}

namespace {

// Prose splits on every newline, keeping empty pieces: "a\n" gives ["a", ""], and empty text gives
// one empty line. Non-string list items become empty lines; other kinds give none.
std::vector<std::string> comparableLines(const json& content) {
    std::vector<std::string> lines;
    const auto kind = content.value("kind", "");
    if (kind == "prose") {
        std::string text = content.value("text", "");
        std::size_t start = 0;
        while (true) {
            auto end = text.find('\n', start);
            lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    } else if (kind == "list") {
        for (const auto& item : content.value("items", json::array())) lines.push_back(item.is_string() ? item.get<std::string>() : "");
    }
    return lines;
}

bool comparable(const json& content) {
    auto kind = content.value("kind", "");
    return kind == "prose" || kind == "list";
}

const json* findSection(const json& sections, const std::string& key) {
    for (const auto& s : sections) {
        if (s.value("key", "") == key) return &s;
    }
    return nullptr;
}

json paragraphs(const std::vector<LineOp>& ops) {
    json out = json::array();
    for (const auto& op : ops) out.push_back({{"op", op.op}, {"text", op.text}});
    return out;
}

}  // namespace

json versionDiff(const json& fromSections, const json& toSections) {
    json sections = json::array();
    // The newer version's order first, then sections only the older one had.
    for (const auto& to : toSections) {
        const auto key = to.value("key", "");
        const json* from = findSection(fromSections, key);
        json entry = {{"key", key}, {"title", to.value("title", key)}};
        const json toContent = to.value("content", json::object());
        if (!from) {
            entry["status"] = "added";
            if (comparable(toContent)) entry["paragraphs"] = paragraphs(diffLines({}, comparableLines(toContent)));
        } else {
            const json fromContent = from->value("content", json::object());
            // Whole-content JSON equality, so a change of any member, kind included, marks the
            // section changed.
            if (fromContent == toContent) {
                entry["status"] = "same";
            } else {
                entry["status"] = "changed";
                // Paragraphs appear only when both sides are prose or list; a table or form-fields
                // change is reported without them.
                if (comparable(fromContent) && comparable(toContent)) {
                    entry["paragraphs"] = paragraphs(diffLines(comparableLines(fromContent), comparableLines(toContent)));
                }
            }
        }
        sections.push_back(entry);
    }
    for (const auto& from : fromSections) {
        const auto key = from.value("key", "");
        if (findSection(toSections, key)) continue;
        json entry = {{"key", key}, {"title", from.value("title", key)}, {"status", "removed"}};
        const json fromContent = from.value("content", json::object());
        if (comparable(fromContent)) entry["paragraphs"] = paragraphs(diffLines(comparableLines(fromContent), {}));
        sections.push_back(entry);
    }
    return {{"sections", sections}};
}

}  // namespace tavio::documents
