/*
 * Writes the explanation of one deadline. explain first gathers the sources: each basis article
 * found in the corpus, deduplicated and labelled L1, L2 and so on, then at most two more articles
 * that a statute search on the title returns. Bases the corpus lacks are not quoted; a note for
 * each is added at the end of the answer. With the builtin engine the text comes from builtin.
 * Otherwise the model writes from the derivation record and the sources, and its text is kept only
 * if checkCitations does not fail it. A failed check or an EngineFailure falls back to builtin
 * with a short preface. basisNamedIn pulls "《law》第…条" references out of free text.
 */
#include "ai/deadline_explainer.hpp"

#include <algorithm>
#include <cstdio>
#include <regex>

#include "engine/citations.hpp"
#include "knowledge/records.hpp"
#include "knowledge/text.hpp"

namespace tavio::ai {

using nlohmann::json;

namespace {
// The largest number of retrieved articles added after the bases.
constexpr std::size_t kRelatedArticles = 2;

// Sinks the model's streamed text nowhere: the explanation is answered whole.
class Quiet : public engine::EngineSink {
public:
    void delta(std::string_view) override {}
    // The sink never asks to stop, so the engine always writes its whole answer.
    bool stopped() const override { return false; }
};

// Removes runs of markers such as "[L1]" or "[L12#S3]": one capital letter, one to three digits,
// and an optional "#S" with one to four digits. Adjacent markers go together. The regex is static,
// so it is compiled once.
std::string withoutMarkers(std::string text) {
    static const std::regex markers(R"((\[[A-Z]\d{1,3}(#S\d{1,4})?\])+)");
    return std::regex_replace(text, markers, "");
}

// Prefers shortName, then title, e.g. 《民事诉讼法》第一百七十一条规定：“…”.
std::string quoted(const json& source) {
    return "《" + source.value("shortName", source.value("title", "")) + "》" + source.value("articleNo", "") + "规定：“" +
           source.value("text", "") + "”";
}
}  // namespace

// Scans each 《 in turn. An unclosed one ends the scan. Spaces may come between 》 and 第, and at
// least one numeral must come before 条. "《民法典》 第一百八十八条第一款" yields law "民法典" and article "第一百八十八条".
// The law must be known by that exact name.
std::vector<DeadlineStory::Basis> basisNamedIn(const std::string& text, const knowledge::Corpus& corpus) {
    namespace kn = knowledge;
    auto points = kn::toCodePoints(text);
    std::vector<DeadlineStory::Basis> out;
    for (std::size_t open = points.find(U'《'); open != std::u32string::npos; open = points.find(U'《', open + 1)) {
        auto close = points.find(U'》', open + 1);
        if (close == std::u32string::npos) break;
        std::size_t at = close + 1;
        while (at < points.size() && points[at] == U' ') ++at;
        if (at >= points.size() || points[at] != U'第') continue;
        std::size_t end = at + 1;
        while (end < points.size() && kn::isNumeral(points[end])) ++end;
        // end == at + 1 means no numeral followed 第.
        if (end == at + 1 || end >= points.size() || points[end] != U'条') continue;
        auto law = kn::toUtf8(points.substr(open + 1, close - open - 1));
        if (corpus.lawNamed(law)) out.push_back({law, kn::toUtf8(points.substr(at, end + 1 - at))});
    }
    return out;
}

json DeadlineExplainer::explain(const DeadlineStory& story) {
    const auto& corpus = statutes_->corpus();
    // The sources: each basis found in the corpus, then what retrieval finds for the subject.
    json sources = json::array();
    std::vector<std::string> missing;
    std::vector<const knowledge::Article*> used;
    for (const auto& b : story.basis) {
        // A basis may name a paragraph ("第一百七十一条第一款"): the article is quoted whole.
        auto end = b.article.find("条");
        std::string articleNo = end == std::string::npos ? b.article : b.article.substr(0, end + std::string("条").size());
        const knowledge::Law* law = corpus.lawNamed(b.law);
        const knowledge::Article* article = law ? corpus.find(*law, articleNo) : nullptr;
        if (!article) {
            // The note keeps the article as the record wrote it, paragraph included.
            missing.push_back("《" + b.law + "》" + b.article);
            continue;
        }
        // Two bases naming paragraphs of the same article give a single source.
        if (std::find(used.begin(), used.end(), article) != used.end()) continue;
        used.push_back(article);
        sources.push_back(knowledge::sourceRecord(*article, "L" + std::to_string(sources.size() + 1)));
    }
    // basisCount marks where the retrieved articles begin; builtin puts its second heading there.
    std::size_t basisCount = sources.size();
    // Retrieved hits are used only on a good match, and at most kRelatedArticles of them that are
    // not already among the sources.
    auto found = statutes_->search(story.title, 5);
    if (found.goodMatch) {
        std::size_t added = 0;
        for (const auto& hit : found.hits) {
            if (added == kRelatedArticles) break;
            if (std::find(used.begin(), used.end(), hit.article) != used.end()) continue;
            used.push_back(hit.article);
            sources.push_back(knowledge::sourceRecord(*hit.article, "L" + std::to_string(sources.size() + 1)));
            ++added;
        }
    }

    // The notes for missing bases are added on every path: builtin, model and fallback.
    auto answer = [&](std::string text, const std::string& engineName) {
        for (const auto& m : missing) text += "\n法规库中没有找到" + m + "，这条依据请对照原文人工核对。";
        return json{{"text", text}, {"engine", engineName}, {"sources", sources}};
    };

    if (engine_->name() == "builtin") return answer(builtin(story, sources, basisCount), "builtin");

    engine::EngineInput input;
    std::string record;
    for (const auto& line : story.lines) record += line + "\n";
    input.question = "请用平实的中文向律师解释这条期限「" + story.title + "」是怎么算出来的、依据是什么、需要注意什么。"
                     "只依据下面的推导记录和来源清单里的条文，不要引用清单以外的条文，不要使用英文字段名。\n推导记录：\n" + record;
    input.sources = sources;
    // goodStatuteMatch is true whenever there is at least one source.
    input.goodStatuteMatch = !sources.empty();
    try {
        Quiet sink;
        auto written = engine_->answer(input, sink);
        auto checked = engine::checkCitations(written.text, sources, corpus);
        // Only a "failed" validation rejects the model's text. Accepted text has its citation
        // markers stripped.
        if (checked.validation != "failed") return answer(withoutMarkers(written.text), engine_->name());
        std::fprintf(stderr, "tavio-server: a deadline explanation named articles it could not verify\n");
        return answer("模型写的说明里有无法与法规库核对的条文，已不采用；以下为按推导记录和法规库原文整理的说明。\n" +
                          builtin(story, sources, basisCount),
                      "builtin");
    } catch (const engine::EngineFailure& failure) {
        std::fprintf(stderr, "tavio-server: deadline explanation by the model failed (%s)\n", failure.code().c_str());
        return answer("模型服务暂时没有回应，以下为按推导记录和法规库原文整理的说明。\n" + builtin(story, sources, basisCount), "builtin");
    }
}

// With one basis and two related articles, the output reads: preface, derivation lines, the
// "verified" heading, L1, the "related" heading, then L2 and L3. When basisCount is 0, both
// headings come before the first quote.
std::string DeadlineExplainer::builtin(const DeadlineStory& story, const json& sources, std::size_t basisCount) {
    std::string text = "以下由本机内置引擎按这条期限的推导记录整理，条文摘自法规库原文，没有经过模型推理。";
    for (const auto& line : story.lines) text += "\n" + line;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i == 0) text += "\n依据的条文已与法规库原文核对：";
        if (i == basisCount) text += "\n检索到的相关条文，供参考：";
        text += "\n" + quoted(sources[i]);
    }
    if (sources.empty()) text += "\n这条期限没有可以从法规库摘录的依据条文。";
    return text;
}

}  // namespace tavio::ai
