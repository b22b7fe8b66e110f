#include "scanner/case_root_scan.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "core/dir_walk.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "scanner/case_analysis.hpp"
#include "scanner/folder_names.hpp"

namespace tavio::scanner {

namespace {

constexpr int kTreeDepth = 2;
constexpr int kSimilarNameConfidence = 74;

std::string node_name(const std::filesystem::path& path) {
    const auto raw = core::last_component(path);
    if (!raw || !text::is_valid_utf8(*raw)) return {};
    return std::string(text::trim_white_space(*raw));
}

std::size_t signalled_children(const DirNode& node) {
    return static_cast<std::size_t>(std::count_if(node.children.begin(), node.children.end(),
                                                  [](const DirNode& c) { return has_case_name_signal(c.name); }));
}

// Similar names differ only in spaces, dashes, underscores and brackets.
std::string duplicate_key(std::string_view name) {
    std::string key(name);
    for (std::string_view noise : {" ", "-", "_", "（", "）", "(", ")"}) {
        for (auto pos = key.find(noise); pos != std::string::npos; pos = key.find(noise, pos)) {
            key.erase(pos, noise.size());
        }
    }
    return key;
}

void mark_similar_names(std::vector<CaseCandidate>& candidates) {
    std::map<std::string, int> key_counts;
    for (const auto& c : candidates) ++key_counts[duplicate_key(c.suggested_name)];
    for (auto& c : candidates) {
        if (key_counts[duplicate_key(c.suggested_name)] < 2) continue;
        c.status = "review";
        c.confidence = std::min(c.confidence, kSimilarNameConfidence);
        c.reasons.emplace_back("发现相似案件目录，请确认是否重复");
    }
}

}  // namespace

Result<DirNode> build_tree(const std::filesystem::path& path, int depth) {
    DirNode node{path, node_name(path), {}};
    if (depth >= kTreeDepth) return node;
    auto entries = core::list_directory(path);
    if (!entries) return fail("无法读取文件夹 " + core::path_text(path) + "：" + entries.message());
    for (const auto& entry : *entries) {
        if (!entry.is_directory || is_ignored_directory(text::lossy_utf8(entry.name))) continue;
        auto child = build_tree(path / entry.name, depth + 1);
        if (child) node.children.push_back(std::move(*child));  // an unreadable sub-folder is skipped
    }
    return node;
}

std::uint64_t count_directories(const DirNode& node) {
    std::uint64_t total = 1;
    for (const auto& child : node.children) total += count_directories(child);
    return total;
}

void collect_case_roots(const DirNode& node, int depth, std::optional<std::string_view> parent_name,
                        std::vector<CaseRootHit>& hits) {
    const std::size_t signalled = signalled_children(node);
    const auto look_into_children = [&] {
        for (const auto& child : node.children) collect_case_roots(child, depth + 1, node.name, hits);
    };
    if (signalled <= 1 && has_case_name_signal(node.name)) {
        CaseRootHit hit{node.path, {}};
        if (depth == 0) hit.reasons.emplace_back("所选文件夹本身识别为一个案件目录");
        if (depth == 2) {
            hit.reasons.push_back("位于「" + std::string(parent_name.value_or("")) + "」分组内，自动下钻识别");
        }
        hits.push_back(std::move(hit));
        return;
    }
    if (depth >= kTreeDepth) {
        hits.push_back({node.path, {}});
        return;
    }
    if (depth == 0) {
        look_into_children();
        return;
    }
    if (is_year_prefixed(node.name) || is_grouping_folder(node.name) || signalled > 0) {
        look_into_children();
        return;
    }
    hits.push_back({node.path, {}});
}

Result<ScanResult> scan_root(const std::string& root_path) {
    const auto started = std::chrono::steady_clock::now();
    const std::filesystem::path root(root_path);
    struct stat info {};
    if (::stat(root.c_str(), &info) != 0) return fail("选择的文件夹不存在，请重新选择。");
    if (!S_ISDIR(info.st_mode)) return fail("请选择一个文件夹，而不是单个文件。");

    auto tree = build_tree(root, 0);
    if (!tree) return tree.error();

    ScanResult result;
    result.root_path = root_path;
    result.scanned_folders = count_directories(*tree) - 1;

    std::vector<CaseRootHit> hits;
    collect_case_roots(*tree, 0, std::nullopt, hits);
    if (hits.empty()) hits.push_back({root, {"未识别出案件目录结构，请人工确认"}});

    for (const auto& hit : hits) {
        if (auto candidate = candidate_from_directory(hit.path, hit.reasons)) {
            result.candidates.push_back(std::move(*candidate));
        }
    }
    mark_similar_names(result.candidates);
    std::stable_sort(result.candidates.begin(), result.candidates.end(),
                     [](const CaseCandidate& a, const CaseCandidate& b) {
                         if (a.confidence != b.confidence) return a.confidence > b.confidence;
                         return a.suggested_name < b.suggested_name;  // byte-wise
                     });
    for (const auto& c : result.candidates) result.scanned_files += c.file_count;
    result.elapsed_ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    return result;
}

}  // namespace tavio::scanner
