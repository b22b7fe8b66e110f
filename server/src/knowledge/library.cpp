#include "knowledge/library.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "knowledge/text.hpp"

namespace tavio::knowledge {

namespace {

// The workbench serves civil, commercial and labour practice first: its core laws rank
// ahead of interpretations and regulations, and those ahead of criminal and administrative
// law, when the question names no law. A named law overrides this.
double lawPrior(std::string_view shortName) {
    static const std::map<std::string_view, double> kPrior = {
        {"民法典", 1.0},          {"民事诉讼法", 1.0},     {"劳动合同法", 1.0},     {"公司法", 1.0},
        {"劳动法", 0.95},         {"劳动争议调解仲裁法", 0.95}, {"仲裁法", 0.95},   {"工伤保险条例", 0.95},
        {"职工带薪年休假条例", 0.95}, {"民诉法解释", 0.92}, {"劳动合同法实施条例", 0.92},
        {"诉讼费用交纳办法", 0.92}, {"行政诉讼法", 0.85},   {"刑法", 0.85},          {"刑事诉讼法", 0.85},
    };
    auto found = kPrior.find(shortName);
    return found == kPrior.end() ? 0.9 : found->second;
}

bool isPeriodUnit(char32_t c) { return c == U'日' || c == U'天' || c == U'月' || c == U'年' || c == U'时'; }

// A numeral run followed by an optional 个 and a unit of time: 三年, 十五日, 六个月, 7日.
bool hasPeriodAt(std::u32string_view text, std::size_t at, std::size_t* end = nullptr) {
    std::size_t i = at;
    while (i < text.size() && isNumeral(text[i])) ++i;
    if (i == at) return false;
    if (i < text.size() && text[i] == U'个') ++i;
    if (i < text.size() && isPeriodUnit(text[i])) {
        if (end) *end = i + 1;
        return true;
    }
    return false;
}

bool hasPeriod(std::u32string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isNumeral(text[i]) && (i == 0 || !isNumeral(text[i - 1])) && hasPeriodAt(text, i)) return true;
    }
    return false;
}

// The statute states the period of a term: "诉讼时效期间为三年", "上诉的期限为十日".
bool statesPeriodOf(std::u32string_view text, std::u32string_view term) {
    for (auto at = text.find(term); at != std::u32string_view::npos; at = text.find(term, at + 1)) {
        std::size_t limit = std::min(text.size(), at + term.size() + 8);
        for (std::size_t i = at + term.size(); i + 1 < limit; ++i) {
            if (text[i] == U'，' || text[i] == U'。' || text[i] == U'；' || text[i] == U'\n') break;
            if (text[i] == U'为' && hasPeriodAt(text, i + 1)) return true;
        }
    }
    return false;
}

// How strongly an article answers "how long": sentences that hold a term and a period.
double periodFactor(std::u32string_view text, const std::vector<Term>& terms) {
    int sentencesWithPeriod = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of(U"。；\n", start);
        if (end == std::u32string_view::npos) end = text.size();
        auto sentence = text.substr(start, end - start);
        bool hasTerm = std::any_of(terms.begin(), terms.end(),
                                   [&](const Term& t) { return sentence.find(t.text) != std::u32string_view::npos; });
        if (hasTerm && hasPeriod(sentence)) ++sentencesWithPeriod;
        start = end + 1;
    }
    bool states = std::any_of(terms.begin(), terms.end(), [&](const Term& t) { return statesPeriodOf(text, t.text); });
    if (sentencesWithPeriod > 0) return 1.6 + 0.4 * std::min(sentencesWithPeriod, 2) + (states ? 1.0 : 0.0);
    return hasPeriod(text) ? 1.2 : 0.7;
}

bool contains(const std::vector<const Law*>& laws, std::string_view shortName) {
    return std::any_of(laws.begin(), laws.end(), [&](const Law* l) { return l->shortName == shortName; });
}

// "第一百八十八条" or "第188条" written in the question.
int askedArticleNumber(std::string_view question) {
    auto text = toCodePoints(question);
    for (auto at = text.find(U'第'); at != std::u32string::npos; at = text.find(U'第', at + 1)) {
        auto end = text.find(U'条', at);
        if (end == std::u32string::npos || end - at > 12) continue;
        if (int n = articleNumberValue(text.substr(at, end - at + 1)); n > 0) return n;
    }
    return 0;
}

constexpr double kGoodCoverage = 0.6;

}  // namespace

StatuteLibrary::StatuteLibrary(const Corpus& corpus, const std::filesystem::path& indexFolder)
    : corpus_(corpus), index_(corpus, indexFolder) {
    double total = 0;
    for (const auto& a : corpus.articles()) total += static_cast<double>(a.textPoints.size());
    if (!corpus.articles().empty()) averageLength_ = total / static_cast<double>(corpus.articles().size());
}

std::shared_ptr<StatuteLibrary> StatuteLibrary::shared(const std::filesystem::path& indexFolder) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::shared_ptr<StatuteLibrary>> libraries;
    std::lock_guard lock(mutex);
    auto& library = libraries[indexFolder];
    if (!library) library = std::make_shared<StatuteLibrary>(Corpus::embedded(), indexFolder);
    return library;
}

StatuteSearch StatuteLibrary::search(std::string_view question, std::size_t limit) {
    StatuteSearch result;
    result.query = extractTerms(question, corpus_);
    const auto& terms = result.query.terms;
    const auto& articles = corpus_.articles();
    const double n = static_cast<double>(articles.size());

    // A named law and article ("民法典第188条") is looked up directly and leads the list.
    std::vector<StatuteHit> direct;
    if (int number = askedArticleNumber(question); number > 0) {
        for (const Law* law : result.query.laws) {
            if (const Article* a = corpus_.find(*law, std::to_string(number))) direct.push_back({a, 1e6, 1.0});
        }
    }

    struct Candidate {
        double bm25 = 0;
        std::map<int, double> covered;  // by term group: the weight of its best term present
    };
    std::unordered_map<std::size_t, Candidate> candidates;
    // A group is covered by any of its terms; it asks for the weight of its lightest one.
    std::map<int, double> groupWeight;
    for (const auto& term : terms) {
        auto rows = index_.rowsContaining(term.text);
        double df = static_cast<double>(rows.size());
        // An unknown term still counts as asked for, with the weight of the rarest word.
        double idf = rows.empty() ? std::log(n + 1.0) : std::log((n - df + 0.5) / (df + 0.5) + 1.0);
        double weight = idf * term.weight;
        auto [g, fresh] = groupWeight.emplace(term.group, weight);
        if (!fresh) g->second = std::min(g->second, weight);
        for (auto row : rows) {
            const auto& text = articles[row].textPoints;
            double tf = static_cast<double>(countOccurrences(text, term.text));
            if (tf == 0) continue;
            double k = 1.2 * (0.25 + 0.75 * static_cast<double>(text.size()) / averageLength_);
            auto& c = candidates[row];
            c.bm25 += weight * tf * 2.2 / (tf + k);
            auto& best = c.covered[term.group];
            best = std::max(best, weight);
        }
    }
    double totalWeight = 0;
    for (const auto& [group, weight] : groupWeight) totalWeight += weight;

    std::vector<StatuteHit> ranked;
    ranked.reserve(candidates.size());
    for (const auto& [row, c] : candidates) {
        const Article& a = articles[row];
        double covered = 0;
        for (const auto& [group, weight] : c.covered) covered += std::min(weight, groupWeight[group]);
        double coverage = totalWeight > 0 ? std::min(1.0, covered / totalWeight) : 0;
        double score = c.bm25 * coverage * coverage;
        if (result.query.asksPeriod) score *= periodFactor(a.textPoints, terms);
        // An article that opens with what is asked about is about it ("经济补偿按…").
        const Term* head = nullptr;
        for (const auto& t : terms) {
            if (!head || t.weight > head->weight) head = &t;
        }
        if (head && head->text.size() >= 3 && a.textPoints.starts_with(head->text)) score *= 1.3;
        // General rules before special provisions and closing articles.
        if (a.part.find("特别规定") != std::string::npos || a.part.find("附则") != std::string::npos) score *= 0.85;
        if (!result.query.laws.empty()) {
            // A named law is where the answer is: its articles come first.
            score *= contains(result.query.laws, a.shortName) ? 1.6 : 0.1;
        } else {
            score *= lawPrior(a.shortName);
            if (contains(result.query.areaLaws, a.shortName)) score *= 1.3;
        }
        ranked.push_back({&a, score, coverage});
    }
    // Only the top `limit` need ordering; ties fall back to corpus order for a stable list.
    auto better = [](const StatuteHit& x, const StatuteHit& y) {
        if (x.score != y.score) return x.score > y.score;
        return x.article->index < y.article->index;
    };
    std::size_t keep = std::min(limit, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end(), better);
    ranked.resize(keep);

    for (const auto& d : direct) {
        std::erase_if(ranked, [&](const StatuteHit& h) { return h.article == d.article; });
    }
    ranked.insert(ranked.begin(), direct.begin(), direct.end());
    if (ranked.size() > limit) ranked.resize(limit);
    result.goodMatch = !ranked.empty() && ranked.front().coverage >= kGoodCoverage;
    result.hits = std::move(ranked);
    return result;
}

}  // namespace tavio::knowledge
