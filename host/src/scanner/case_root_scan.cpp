/*
 * Decides which folders under a picked root are single cases and makes a candidate of each.
 * buildTree lists the root and its child folders into a tree two levels deep. collectCaseRoots
 * walks that tree and, for each folder, either takes it as a case, looks into it as a group, or
 * lists an empty year folder as excluded. scanRoot turns each hit into a candidate, caps
 * confidence for excluded and similar-named ones, sorts the candidates and adds up the counts.
 */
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

// Folders at this depth get no children, and collectCaseRoots takes any folder it reaches here as
// a hit.
constexpr int kTreeDepth = 2;
constexpr int kSimilarNameConfidence = 74;
constexpr int kExcludedConfidence = 49;  // below the threshold of review

std::string nodeName(const std::filesystem::path& path) {
    const auto raw = core::lastComponent(path);
    if (!raw || !text::isValidUtf8(*raw)) return {};
    return std::string(text::trimWhiteSpace(*raw));
}

std::size_t signalledChildren(const DirNode& node) {
    return static_cast<std::size_t>(std::count_if(node.children.begin(), node.children.end(),
                                                  [](const DirNode& c) { return hasCaseNameSignal(c.name); }));
}

// Similar names differ only in spaces, dashes, underscores and brackets.
std::string duplicateKey(std::string_view name) {
    std::string key(name);
    // After an erase the search resumes at the same position, where the following text now starts.
    // Example: "张三-诉（李四）" becomes "张三诉李四"; the full-width brackets span several bytes, hence the
    // erase by noise.size().
    for (std::string_view noise : {" ", "-", "_", "（", "）", "(", ")"}) {
        for (auto pos = key.find(noise); pos != std::string::npos; pos = key.find(noise, pos)) {
            key.erase(pos, noise.size());
        }
    }
    return key;
}

void markSimilarNames(std::vector<CaseCandidate>& candidates) {
    std::map<std::string, int> keyCounts;
    for (const auto& c : candidates) ++keyCounts[duplicateKey(c.suggestedName)];
    for (auto& c : candidates) {
        // Every candidate that shares its key with another is flagged, so "A-B案" and "A_B案" are
        // both put to review while a unique name is left alone.
        if (keyCounts[duplicateKey(c.suggestedName)] < 2) continue;
        c.status = "review";
        c.confidence = std::min(c.confidence, kSimilarNameConfidence);
        c.reasons.emplace_back("发现相似案件目录，请确认是否重复");
    }
}

}  // namespace

Result<DirNode> buildTree(const std::filesystem::path& path, int depth) {
    DirNode node{path, nodeName(path), {}};
    // Folders at depth 2 stop here without being listed, so the tree holds at most three levels.
    if (depth >= kTreeDepth) return node;
    auto entries = core::listDirectory(path);
    if (!entries) return fail("无法读取文件夹 " + core::pathText(path) + "：" + entries.message());
    for (const auto& entry : *entries) {
        // The lossy UTF-8 form lets a name that is not valid UTF-8 still be tested against the
        // ignore list.
        if (!entry.isDirectory || isIgnoredDirectory(text::lossyUtf8(entry.name))) continue;
        auto child = buildTree(path / entry.name, depth + 1);
        if (child) node.children.push_back(std::move(*child));  // an unreadable sub-folder is skipped
    }
    return node;
}

std::uint64_t countDirectories(const DirNode& node) {
    std::uint64_t total = 1;
    for (const auto& child : node.children) total += countDirectories(child);
    return total;
}

void collectCaseRoots(const DirNode& node, int depth, std::optional<std::string_view> parentName,
                      std::vector<CaseRootHit>& hits) {
    const std::size_t signalled = signalledChildren(node);
    const auto lookIntoChildren = [&] {
        for (const auto& child : node.children) collectCaseRoots(child, depth + 1, node.name, hits);
    };
    // A folder whose name signals a case is a hit, unless two or more of its children also signal;
    // then it is treated as a group.
    if (signalled <= 1 && hasCaseNameSignal(node.name)) {
        CaseRootHit hit{node.path, {}};
        if (depth == 0) hit.reasons.emplace_back("所选文件夹本身识别为一个案件目录");
        if (depth == 2) {
            hit.reasons.push_back("位于「" + std::string(parentName.value_or("")) + "」分组内，自动下钻识别");
        }
        hits.push_back(std::move(hit));
        return;
    }
    // Every folder reaching depth 2 is a hit, signalled or not, so a group yields one hit per
    // child folder.
    if (depth >= kTreeDepth) {
        hits.push_back({node.path, {}});
        return;
    }
    // The root is always looked into when its own name gave no hit; without child folders it
    // yields nothing, and scanRoot then offers the root itself.
    if (depth == 0) {
        lookIntoChildren();
        return;
    }
    if (isYearPrefixed(node.name)) {
        // A year folder that holds no case folder (its files lie in it directly) does not
        // vanish from the result: it is listed, excluded, for the user to decide.
        const std::size_t before = hits.size();
        lookIntoChildren();
        // Since every depth-2 child yields a hit, the count is unchanged only when the year folder
        // has no child folders in the tree.
        if (hits.size() == before) hits.push_back({node.path, {"年份文件夹内未识别出案件目录，请人工确认"}, true});
        return;
    }
    // A depth-1 folder named as a group, or with at least one signalled child, is looked into; any
    // other depth-1 folder is taken as a case itself.
    if (isGroupingFolder(node.name) || signalled > 0) {
        lookIntoChildren();
        return;
    }
    hits.push_back({node.path, {}});
}

Result<ScanResult> scanRoot(const std::string& rootPath) {
    const auto started = std::chrono::steady_clock::now();
    const std::filesystem::path root = core::pathFromText(rootPath);
    struct stat info {};
    if (::stat(root.c_str(), &info) != 0) return fail("选择的文件夹不存在，请重新选择。");
    if (!S_ISDIR(info.st_mode)) return fail("请选择一个文件夹，而不是单个文件。");

    auto tree = buildTree(root, 0);
    if (!tree) return tree.error();

    ScanResult result;
    result.rootPath = rootPath;
    result.scannedFolders = countDirectories(*tree) - 1;

    std::vector<CaseRootHit> hits;
    collectCaseRoots(*tree, 0, std::nullopt, hits);
    if (hits.empty()) hits.push_back({root, {"未识别出案件目录结构，请人工确认"}});

    for (const auto& hit : hits) {
        // A hit from which no candidate is made is dropped without an error.
        if (auto candidate = candidateFromDirectory(hit.path, hit.reasons)) {
            if (hit.excluded) {
                candidate->status = "excluded";
                candidate->selected = false;
                candidate->confidence = std::min(candidate->confidence, kExcludedConfidence);
            }
            result.candidates.push_back(std::move(*candidate));
        }
    }
    markSimilarNames(result.candidates);
    // The sort is stable, so candidates equal in both confidence and name keep the order of their
    // hits.
    std::stable_sort(result.candidates.begin(), result.candidates.end(),
                     [](const CaseCandidate& a, const CaseCandidate& b) {
                         if (a.confidence != b.confidence) return a.confidence > b.confidence;
                         return a.suggestedName < b.suggestedName;  // byte-wise
                     });
    for (const auto& c : result.candidates) result.scannedFiles += c.fileCount;
    result.elapsedMs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    return result;
}

}  // namespace tavio::scanner
