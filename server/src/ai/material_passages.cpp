/*
 * Finds passages of materials and attachments for the assistant to quote. checkAttachments
 * validates a question's file ids before the question is accepted. search first collects source
 * texts: the files the question carries, either as filed materials or as loose attachments whose
 * text recognition is done, then in a matter conversation the materials a term search finds. It
 * cuts each text with segmentsOf, ranks segments by how many distinct terms they hold, and keeps
 * up to two per source in reading order until the query's limit is reached. The seen set stops a
 * source from being read twice.
 */
#include "ai/material_passages.hpp"

#include <algorithm>
#include <set>

#include "api/api_error.hpp"
#include "knowledge/text.hpp"

namespace tavio::ai {

namespace {
namespace kn = knowledge;

// A segment closes at a newline or a sentence end once it holds 240 code points.
constexpr std::size_t kSegmentTarget = 240;  // characters a segment gathers before it closes
// A segment closes regardless at 480 code points, so a 600-character line with no 。 gives segments
// of 480 and 120.
constexpr std::size_t kSegmentLimit = 480;   // a longer line is cut at a sentence end, or here
constexpr std::size_t kSegmentsPerMaterial = 2;
// The most materials the term search may return.
constexpr int kMaterialsSearched = 6;

// Only full-width marks count; an ASCII period never ends a segment.
bool sentenceEnd(char32_t c) { return c == U'。' || c == U'；' || c == U'！' || c == U'？'; }

// Distinct terms a segment holds.
int score(const std::u32string& segment, const std::vector<std::u32string>& terms) {
    int n = 0;
    // Each term counts once however often it occurs. Empty terms are skipped because find would
    // match an empty term at position 0.
    for (const auto& term : terms) n += !term.empty() && segment.find(term) != std::u32string::npos ? 1 : 0;
    return n;
}

struct Source {
    std::string materialId;  // the material, or for a loose attachment "file:" and its id
    std::string title;
    std::string category;
    std::string text;
    // A chosen source with no matching segment still contributes its first segment.
    bool chosen = false;  // carried by the question: cited even when no segment matches
};
}  // namespace

// Each segment is trimmed of ASCII whitespace at both ends, and one that is only whitespace is
// dropped.
std::vector<std::string> segmentsOf(const std::string& text) {
    std::vector<std::string> segments;
    std::u32string current;
    auto close = [&] {
        auto trimmed = kn::toUtf8(current);
        trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
        if (!trimmed.empty()) segments.push_back(trimmed);
        current.clear();
    };
    for (char32_t c : kn::toCodePoints(text)) {
        current.push_back(c);
        if (current.size() >= kSegmentLimit || (current.size() >= kSegmentTarget && (c == U'\n' || sentenceEnd(c)))) close();
    }
    close();
    return segments;
}

// All problems are gathered under "fileIds.N" and thrown at once. A file must exist for the
// tenant. In a matter conversation, a file filed only outside this matter is rejected, while an
// unfiled file is allowed.
void MaterialPassages::checkAttachments(const std::string& tenantId, const std::string& matterId,
                                        const std::vector<std::string>& fileIds) {
    std::vector<api::FieldProblem> problems;
    for (std::size_t i = 0; i < fileIds.size(); ++i) {
        std::string field = "fileIds." + std::to_string(i);
        if (!files_.find(tenantId, fileIds[i])) {
            problems.push_back({field, "附件不存在或无权读取"});
            continue;
        }
        if (matterId.empty()) continue;
        auto filings = materials_.filings(tenantId, fileIds[i]);
        bool here = std::any_of(filings.begin(), filings.end(),
                                [&](const auto& f) { return f.containerType == "matter" && f.containerId == matterId; });
        if (!filings.empty() && !here) problems.push_back({field, "这份材料不属于本案，不能在本案对话中引用"});
    }
    if (!problems.empty()) throw api::ApiError::validation(std::move(problems));
}

std::vector<engine::MaterialPassage> MaterialPassages::search(const engine::MaterialQuery& query) {
    std::vector<Source> sources;
    std::set<std::string> seen;
    // The question's own files first, in the order they were given.
    for (const auto& fileId : query.fileIds) {
        auto filings = materials_.filings(query.tenantId, fileId);
        // A general conversation may read a material from wherever it is filed; a matter's
        // conversation only from that matter.
        auto filing = std::find_if(filings.begin(), filings.end(), [&](const auto& f) {
            return query.matterId.empty() || (f.containerType == "matter" && f.containerId == query.matterId);
        });
        if (filing != filings.end()) {
            auto text = materials_.text(query.tenantId, filing->materialId);
            // seen is updated only when text exists. Either way, continue keeps a filed file off
            // the loose-attachment path.
            if (text && seen.insert(filing->materialId).second) {
                sources.push_back({filing->materialId, filing->title, filing->category, *text, true});
            }
            continue;
        }
        if (!filings.empty()) continue;  // filed elsewhere: never read from another matter
        auto file = files_.find(query.tenantId, fileId);
        // The "file:" prefix keeps loose files apart from material ids in seen. Only files with
        // completed recognition and text are used.
        if (file && file->ocrStatus == "completed" && file->text && seen.insert("file:" + fileId).second) {
            sources.push_back({"file:" + fileId, file->filename, "附件", *file->text, true});
        }
    }
    // A general conversation cites only its own files; term search runs only within a matter and
    // only with terms.
    if (!query.matterId.empty() && !query.terms.empty()) {
        for (const auto& hit : materials_.search(query.tenantId, query.matterId, query.terms, kMaterialsSearched)) {
            if (!seen.insert(hit.materialId).second) continue;
            if (auto text = materials_.text(query.tenantId, hit.materialId)) {
                sources.push_back({hit.materialId, hit.title, hit.category, *text, false});
            }
        }
    }

    std::vector<std::u32string> terms;
    for (const auto& t : query.terms) terms.push_back(kn::toCodePoints(t));
    std::vector<engine::MaterialPassage> passages;
    for (const auto& source : sources) {
        // Chosen sources come first, so reaching the limit drops searched materials before the
        // question's own files.
        if (passages.size() >= query.limit) break;
        auto segments = segmentsOf(source.text);
        std::vector<std::pair<int, std::size_t>> ranked;  // (score, index)
        for (std::size_t i = 0; i < segments.size(); ++i) {
            int s = score(kn::toCodePoints(segments[i]), terms);
            if (s > 0) ranked.emplace_back(s, i);
        }
        // stable_sort keeps earlier segments first among equal scores. Scores [1,3,1,2] rank as
        // indexes 1, 3, 0, 2; the first two are kept; reading order gives 1 then 3, answered as
        // passages 2 and 4.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (ranked.size() > kSegmentsPerMaterial) ranked.resize(kSegmentsPerMaterial);
        if (ranked.empty() && source.chosen && !segments.empty()) ranked.emplace_back(0, 0);
        // Within a material the passages stay in reading order.
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& [s, index] : ranked) {
            if (passages.size() >= query.limit) break;
            // The passage number is the segment's 1-based position within its source.
            passages.push_back({source.materialId, source.title, source.category, static_cast<int>(index) + 1, segments[index]});
        }
    }
    return passages;
}

}  // namespace tavio::ai
