// The built-in engine: an answer composed only of what retrieval found — the question's
// legal points, the articles quoted with their markers, the matching passages of the
// matter's materials — and presented as exactly that. It reasons about nothing it cannot.

#include <algorithm>

#include "engine/engine.hpp"
#include "knowledge/text.hpp"

namespace tavio::engine {

namespace {

using nlohmann::json;
namespace kn = knowledge;

constexpr std::size_t kFullTextLimit = 400;   // characters of an article quoted whole
// Limit, in code points, for every quoted article after the first and for every material passage.
constexpr std::size_t kExcerptLimit = 160;
// At most this many statute sources are quoted; the rest still feed the follow-up questions.
constexpr std::size_t kArticlesShown = 5;

// A source is cited by its first anchor; a source without anchors gets an empty marker, so its
// brackets print as "[]".
std::string anchorOf(const json& source) {
    const auto& anchors = source.value("anchors", json::array());
    return anchors.empty() ? std::string() : anchors.front().get<std::string>();
}

// Splits at each newline, which is dropped, and after each 。 or ；, which stays with its sentence;
// empty pieces from blank lines are dropped. Example: "甲。乙\n\n丙" gives "甲。", "乙", "丙".
std::vector<std::u32string> sentencesOf(const std::u32string& text) {
    std::vector<std::u32string> out;
    std::u32string current;
    for (char32_t c : text) {
        if (c == U'\n') {
            if (!current.empty()) out.push_back(std::move(current));
            current.clear();
            continue;
        }
        current.push_back(c);
        if (c == U'。' || c == U'；') {
            out.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// Plain substring test; with no terms it is false for every sentence.
bool mentionsAny(const std::u32string& sentence, const std::vector<std::u32string>& terms) {
    return std::any_of(terms.begin(), terms.end(), [&](const auto& t) { return sentence.find(t) != std::u32string::npos; });
}

// True when a run of characters kn::isNumeral accepts is followed, optionally after 个, by 日, 天, 月
// or 年; a numeral run followed by 个月 counts, while one followed by 条 does not.
bool statesPeriod(const std::u32string& sentence) {
    for (std::size_t i = 0; i + 1 < sentence.size(); ++i) {
        if (!kn::isNumeral(sentence[i])) continue;
        std::size_t j = i;
        while (j < sentence.size() && kn::isNumeral(sentence[j])) ++j;
        if (j < sentence.size() && sentence[j] == U'个') ++j;
        if (j < sentence.size() && std::u32string_view(U"日天月年").find(sentence[j]) != std::u32string_view::npos) return true;
        i = j;
    }
    return false;
}

// Cuts after `limit` code points, not bytes, and marks the cut with "……", so the result can run
// two characters past the limit.
std::string clip(const std::u32string& text, std::size_t limit) {
    if (text.size() <= limit) return kn::toUtf8(text);
    return kn::toUtf8(text.substr(0, limit)) + "……";
}

// The article's own words that touch the question: whole when short, else its sentences
// that hold a term.
std::string excerpt(const std::string& text, const std::vector<std::u32string>& terms, std::size_t limit) {
    // Short texts come back untouched; only longer ones are cut down.
    auto points = kn::toCodePoints(text);
    if (points.size() <= limit) return text;
    std::u32string picked;
    // Sentences holding a term are joined in order with "……" between them until the pick reaches
    // the limit; the last one may overshoot and is trimmed by clip.
    for (const auto& s : sentencesOf(points)) {
        if (!mentionsAny(s, terms)) continue;
        if (!picked.empty()) picked += U"……";
        picked += s;
        if (picked.size() >= limit) break;
    }
    // No sentence names a term, or there are no terms: the text's opening is quoted instead.
    if (picked.empty()) picked = points;
    return clip(picked, limit);
}

class BuiltinEngine : public Engine {
public:
    std::string name() const override { return "builtin"; }

    EngineAnswer answer(const EngineInput& input, EngineSink& sink) override {
        std::vector<std::u32string> terms;
        for (const auto& p : input.legalPoints) terms.push_back(kn::toCodePoints(p));
        std::vector<const json*> statutes, materials;
        // Sources of kind "material" are quoted as case materials; every other kind, including a
        // missing one, is treated as a statute.
        for (const auto& s : input.sources) (s.value("kind", "") == "material" ? materials : statutes).push_back(&s);

        EngineAnswer out;
        // Every piece goes into the returned text even after the sink asks to stop; only the
        // streaming halts, so the caller still gets the whole answer.
        auto emit = [&](const std::string& text) {
            out.text += text;
            if (!sink.stopped()) sink.delta(text);
        };

        emit("> 检索式回答：以下内容直接摘自检索到的法条");
        emit(materials.empty() ? "" : "和案卷材料");
        emit("，由本机内置引擎整理，没有经过模型推理。请结合案情判断，引用前回原文核对。\n\n");

        if (!input.legalPoints.empty()) {
            std::string points;
            for (const auto& p : input.legalPoints) points += (points.empty() ? "" : "、") + p;
            emit("**问题要点**：" + points + (input.asksPeriod ? "（问的是期限）" : "") + "\n\n");
        }
        if (!input.matterTitle.empty()) emit("**案件**：" + input.matterTitle + "\n\n");

        if (statutes.empty()) {
            emit("**没有检索到与这个问题直接相关的法条。** 法规库目前收录民法典、民事诉讼法、劳动合同法、公司法等 15 部法律法规；"
                 "可以换一种说法再问，或写明法律名称和条文（例如「民法典第一百八十八条」）。\n\n");
        } else {
            // A period asked for: the sentences that state one, each with its marker.
            if (input.asksPeriod) {
                std::string lines;
                // At most one sentence per statute: the first that names a term and states a
                // period; with no legal points nothing qualifies and the section is left out.
                for (const json* s : statutes) {
                    for (const auto& sentence : sentencesOf(kn::toCodePoints(s->value("text", "")))) {
                        if (mentionsAny(sentence, terms) && statesPeriod(sentence)) {
                            lines += "- " + kn::toUtf8(sentence) + " [" + anchorOf(*s) + "]\n";
                            break;
                        }
                    }
                }
                if (!lines.empty()) emit("**条文中关于期限的规定**\n\n" + lines + "\n");
            }
            emit("**相关法条**\n\n");
            std::size_t shown = 0;
            for (const json* s : statutes) {
                // Post-increment makes `shown` 1 for the first article, which therefore gets the
                // full-text limit; the sixth pass sees shown == 5 and stops, so five articles are
                // quoted.
                if (shown++ == kArticlesShown) break;
                std::string heading = "**《" + s->value("title", "") + "》" + s->value("articleNo", "") + "** [" + anchorOf(*s) + "]";
                std::string body = excerpt(s->value("text", ""), terms, shown == 1 ? kFullTextLimit : kExcerptLimit);
                // Paragraphs of the article stay paragraphs of the quote.
                std::string quoted = "> ";
                for (char c : body) {
                    quoted.push_back(c);
                    if (c == '\n') quoted += "> ";
                }
                emit(heading + "\n\n" + quoted + "\n\n");
            }
        }

        if (!materials.empty()) {
            emit("**案卷材料中的相关内容**\n\n");
            for (const json* m : materials) {
                emit("- 《" + m->value("title", "") + "》第 " + std::to_string(m->value("segment", 0)) + " 段 [" + anchorOf(*m) +
                     "]：" + excerpt(m->value("text", ""), terms, kExcerptLimit) + "\n");
            }
            emit("\n");
        } else if (!input.matterTitle.empty()) {
            emit("案卷材料里没有找到与问题相符的段落（材料需要先上传并完成识别才能检索）。\n\n");
        }

        // Follow-ups: the next articles by number, which the library answers directly.
        for (std::size_t i = 1; i < statutes.size() && out.questions.size() < 3; ++i) {
            // Index 0 is skipped because the first article is already quoted in full; sources
            // without shortName give no question, and at most three are made.
            std::string title = statutes[i]->value("shortName", "");
            if (title.empty()) continue;
            out.questions.push_back(title + statutes[i]->value("articleNo", "") + "的内容");
        }
        return out;
    }
};

}  // namespace

std::unique_ptr<Engine> makeBuiltinEngine() { return std::make_unique<BuiltinEngine>(); }

// The model engine is chosen only when both base URL and model are set; otherwise the built-in one
// answers.
std::unique_ptr<Engine> makeEngine(const EngineSettings& settings) {
    return settings.useModel() ? makeModelEngine(settings) : makeBuiltinEngine();
}

}  // namespace tavio::engine
