/*
 * Checks an answer's citations in four passes over a working copy of the run's sources: statute
 * sources against the corpus, markers that resolve to no source, articles the text names, and case
 * numbers the text writes. Each pass sees the sources the earlier passes added, so placeholders
 * from marker checking count as present later and the anchors nextAnchor hands out do not repeat.
 * Missing or mismatched citations stay in the list as sources flagged uncertain with a note, and
 * the overall validation is derived from those flags and the text's markers at the end.
 */
#include "engine/citations.hpp"

#include <algorithm>
#include <regex>

#include "knowledge/records.hpp"
#include "knowledge/text.hpp"

namespace tavio::engine {

using nlohmann::json;
namespace kn = knowledge;

namespace {

// Kind defaults to "law" when missing, and any kind other than "case" or "material" counts as a
// statute.
char kindLetter(const json& source) {
    auto kind = source.value("kind", "law");
    return kind == "case" ? 'C' : kind == "material" ? 'M' : 'L';
}

// A missing or non-array field and non-string anchors are skipped rather than failing.
std::vector<std::string> anchorsOf(const json& source) {
    std::vector<std::string> out;
    if (source.contains("anchors") && source["anchors"].is_array()) {
        for (const auto& a : source["anchors"]) {
            if (a.is_string()) out.push_back(a.get<std::string>());
        }
    }
    return out;
}

// The same resolution the interface applies: by anchor, else the n-th source of the kind.
bool resolves(const std::string& marker, const json& sources) {
    // An exact sourceId or anchor match is tried first.
    for (const auto& s : sources) {
        if (s.value("sourceId", "") == marker) return true;
        auto anchors = anchorsOf(s);
        if (std::find(anchors.begin(), anchors.end(), marker) != anchors.end()) return true;
    }
    // "M1#S2" with no exact match is retried as "M1", so a segment marker resolves whenever its
    // material does.
    if (marker.find('#') != std::string::npos) return resolves(marker.substr(0, marker.find('#')), sources);
    // Positional fallback: "L2" resolves when at least two statute sources exist, whatever their
    // anchors.
    char kind = marker.front();
    int wanted = std::stoi(marker.substr(1));
    int seen = 0;
    for (const auto& s : sources) {
        if (kindLetter(s) == kind && ++seen == wanted) return true;
    }
    return false;
}

std::string nextAnchor(const json& sources, char kind) {
    // Starts from the count of sources of the kind and rises to the highest numbered anchor of
    // that kind. Example: statute sources anchored L1 and L5 give max(2, 5) = 5, so the next
    // anchor is "L6", clashing with neither an explicit nor a positional marker.
    int highest = 0;
    for (const auto& s : sources) {
        if (kindLetter(s) != kind) continue;
        ++highest;  // positional anchors count too
        for (const auto& a : anchorsOf(s)) {
            if (a.size() > 1 && a[0] == kind && std::isdigit(static_cast<unsigned char>(a[1]))) {
                highest = std::max(highest, std::atoi(a.c_str() + 1));
            }
        }
    }
    return std::string(1, kind) + std::to_string(highest + 1);
}

// Overwrites any earlier note; pass 1 never turns an uncertain source back to verified.
void flag(json& source, const std::string& note) {
    source["applicability"] = "uncertain";
    source["verificationNote"] = note;
}

// Placeholder with empty text and no URL; the anchor doubles as sourceId, so the marker it stands
// for now resolves to it.
json unverifiedSource(const std::string& kind, const std::string& anchor, const std::string& title,
                      const std::string& articleNo, const std::string& note) {
    json s = {{"kind", kind},       {"sourceId", anchor}, {"anchors", json::array({anchor})},
              {"title", title},     {"articleNo", articleNo.empty() ? json(nullptr) : json(articleNo)},
              {"text", ""},         {"url", nullptr}};
    flag(s, note);
    return s;
}

// A statute source is what the corpus says: the same law, article and text.
const kn::Article* corpusArticle(const json& source, const kn::Corpus& corpus) {
    // Lookup order: chunk id, then the article number within the law found by full title or,
    // failing that, by shortName; a missing law or article number gives null.
    if (const auto* a = corpus.byChunkId(source.value("sourceId", ""))) return a;
    const kn::Law* law = corpus.lawNamed(source.value("title", ""));
    if (!law) law = corpus.lawNamed(source.value("shortName", ""));
    auto articleNo = source.value("articleNo", json()).is_string() ? source["articleNo"].get<std::string>() : "";
    return law && !articleNo.empty() ? corpus.find(*law, articleNo) : nullptr;
}

std::string trimmedText(std::string text) {
    // std::isspace on single bytes, so only ASCII whitespace is trimmed; the rest of the excerpt
    // must appear verbatim in the corpus text.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

// One article reference found in the answer; `written` is what pass 3 looks for in the sources'
// quoted text.
struct Mention {
    const kn::Law* law;
    std::string label;    // the corpus label ("第一百八十八条")
    std::string written;  // as the text wrote it, from the law name to 条
};

// "《中华人民共和国民法典》第一千五百条", "民法典第188条": a law name, then (after an
// optional closing book mark and spaces) an article number.
std::vector<Mention> articleMentions(const std::string& text, const kn::Corpus& corpus) {
    std::vector<Mention> out;
    auto points = kn::toCodePoints(text);
    // One flag per code point, marking positions already claimed by a law name, so a name found
    // inside one read earlier is not read again.
    std::vector<bool> taken(points.size(), false);
    for (const auto& [name, law] : corpus.lawNames()) {
        auto namePoints = kn::toCodePoints(name);
        if (namePoints.size() < 2) continue;
        for (auto at = points.find(namePoints); at != std::u32string::npos; at = points.find(namePoints, at + 1)) {
            if (taken[at]) continue;  // inside a longer name already read
            // Positions are claimed even when no article number follows the name.
            for (std::size_t k = at; k < at + namePoints.size(); ++k) taken[k] = true;
            std::size_t i = at + namePoints.size();
            while (i < points.size() && (points[i] == U'》' || points[i] == U' ')) ++i;
            // Between the name and 第 only 》 and ASCII spaces may stand.
            if (i >= points.size() || points[i] != U'第') continue;
            auto end = points.find(U'条', i);
            // 条 must come within 12 code points of 第, which bounds the number and keeps a distant
            // 条 from being joined to it.
            if (end == std::u32string::npos || end - i > 12) continue;
            auto label = points.substr(i, end - i + 1);
            int number = kn::articleNumberValue(label);
            // Labels kn::articleNumberValue does not read as a positive number are dropped.
            if (number <= 0) continue;
            // "第一百三十三条之一" stays as written; plain numbers become the corpus label.
            bool suffixed = end + 2 < points.size() && points[end + 1] == U'之';
            std::string written = suffixed ? kn::toUtf8(points.substr(i, end - i + 3)) : kn::articleLabel(number);
            // The corpus label goes into `label`; `written` spans from the law name to 条 exactly
            // as the text has it.
            out.push_back({law, written, kn::toUtf8(points.substr(at, end + 1 - at))});
        }
    }
    return out;
}

// "（2023）京0105民初123号" with full- or half-width brackets.
std::vector<std::string> caseNumbers(const std::string& text) {
    // The lazy repeat stops at the first 号, at most 24 chars after the closing bracket.
    static const std::regex pattern(R"((（|\()\s*(\d{4})\s*(）|\))\s*([^\s（）()，。；、\[\]]{1,24}?号))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        // Each match is rebuilt as the year in full-width brackets followed by the text through 号,
        // so spaces and half-width brackets around the year vanish.
        out.push_back("（" + (*it)[2].str() + "）" + (*it)[4].str());
    }
    return out;
}

std::string normalisedCaseNumbers(std::string text) {
    // Compare case numbers with one kind of bracket and no spaces.
    std::string out;
    // Both sides of the pass 4 comparison go through this, so "(2023) X号" and "（2023）X号" compare
    // equal.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '(') { out += "（"; ++i; continue; }
        if (text[i] == ')') { out += "）"; ++i; continue; }
        if (text[i] == ' ') { ++i; continue; }
        out.push_back(text[i++]);
    }
    return out;
}

}  // namespace

std::vector<std::string> citationMarkers(const std::string& text) {
    // A marker is a kind letter, one to three digits and an optional "#S" segment number of one to
    // four digits; "[L1234]" or "[l1]" is not one.
    static const std::regex marker(R"(\[([LCM]\d{1,3}(?:#S\d{1,4})?)\])");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it) {
        auto m = (*it)[1].str();
        // Duplicates are dropped so each marker is checked once, in order of first use.
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
    return out;
}

CheckedAnswer checkCitations(const std::string& text, json sources, const kn::Corpus& corpus) {
    CheckedAnswer result;
    // A non-array input becomes an empty list so the passes below can iterate.
    if (!sources.is_array()) sources = json::array();

    // 1. Statute sources against the corpus.
    for (auto& s : sources) {
        if (kindLetter(s) != 'L') continue;
        const kn::Article* a = corpusArticle(s, corpus);
        if (!a) {
            flag(s, "法规库中没有这一条，无法核对原文");
            result.problems.push_back("来源《" + s.value("title", "") + "》" + (s["articleNo"].is_string() ? s["articleNo"].get<std::string>() : "") + "不在法规库中");
        } else if (!s.contains("text") || !s["text"].is_string() || a->text.find(trimmedText(s["text"].get<std::string>())) == std::string::npos) {
            flag(s, "摘录与法规库原文不一致");
            result.problems.push_back("来源《" + a->law + "》" + a->label + "的摘录与原文不一致");
        } else if (s.value("applicability", "") != "uncertain") {
            s["applicability"] = "verified";
        }
    }

    // 2. Markers without a source.
    for (const auto& marker : citationMarkers(text)) {
        if (resolves(marker, sources)) continue;
        std::string kind = marker[0] == 'C' ? "case" : marker[0] == 'M' ? "material" : "law";
        // The marker becomes the placeholder's anchor and sourceId, so a repeat of it resolves and
        // adds nothing more.
        sources.push_back(unverifiedSource(kind, marker, "未能核验的引用", "", "回答引用了 [" + marker + "]，但本轮检索没有这条来源"));
        result.problems.push_back("引用 [" + marker + "] 没有对应的来源");
    }

    // 3. Articles the answer itself names: a real one not among the sources joins them
    // (quoted from the corpus); one the corpus lacks is flagged. Words quoted from a source
    // are the source's (an interpretation cites the numbering of the law it interprets).
    std::string quoted;
    // Includes the placeholders from pass 2, whose text is empty.
    for (const auto& s : sources) quoted += s.value("text", "") + "\n";
    for (const auto& mention : articleMentions(text, corpus)) {
        // A mention found inside a source's own text is that source's wording and is skipped.
        if (quoted.find(mention.written) != std::string::npos) continue;
        const kn::Article* a = corpus.find(*mention.law, mention.label);
        bool present = std::any_of(sources.begin(), sources.end(), [&](const json& s) {
            if (kindLetter(s) != 'L') return false;
            // A known article counts as present when a statute source has its chunk id or resolves
            // to it through the corpus; an unknown one when a statute source has the same full
            // title and label, which keeps a second mention from adding a second placeholder.
            if (a) return s.value("sourceId", "") == a->chunkId || (corpusArticle(s, corpus) == a);
            return s.value("title", "") == mention.law->title && s.value("articleNo", json()) == json(mention.label);
        });
        if (present) continue;
        auto anchor = nextAnchor(sources, 'L');
        if (a) {
            auto source = kn::sourceRecord(*a, anchor);
            // Taken from the corpus, so its text is the corpus text; no problem line is written
            // for it.
            source["verificationNote"] = "回答正文提到了这一条，按法规库原文补入";
            sources.push_back(std::move(source));
        } else {
            sources.push_back(unverifiedSource("law", anchor, mention.law->title, mention.label,
                                               "法规库中没有《" + mention.law->title + "》" + mention.label + "，可能是误引或编造"));
            result.problems.push_back("《" + mention.law->shortName + "》" + mention.label + "在法规库中不存在");
        }
    }

    // 4. Case numbers no source carries.
    std::string carried;
    // Title and text of every source, normalised, including the placeholders from passes 2 and 3.
    for (const auto& s : sources) carried += normalisedCaseNumbers(s.value("title", "") + "\n" + s.value("text", "")) + "\n";
    for (const auto& number : caseNumbers(text)) {
        if (carried.find(normalisedCaseNumbers(number)) != std::string::npos) continue;
        auto anchor = nextAnchor(sources, 'C');
        sources.push_back(unverifiedSource("case", anchor, number, "", "回答写到了案号 " + number + "，但没有任何来源载有这个案号"));
        // Appended so the same number written twice adds only one placeholder.
        carried += number + "\n";
        result.problems.push_back("案号 " + number + " 没有来源");
    }

    // Any uncertain source fails the answer, even one its text never cites; otherwise an answer
    // with at least one marker is verified and one with none stays provisional.
    bool flagged = std::any_of(sources.begin(), sources.end(),
                               [](const json& s) { return s.value("applicability", "") == "uncertain"; });
    bool cited = !citationMarkers(text).empty();
    result.validation = flagged ? "failed" : cited ? "verified" : "provisional";
    result.sources = std::move(sources);
    return result;
}

}  // namespace tavio::engine
