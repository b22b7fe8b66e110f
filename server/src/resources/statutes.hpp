#pragma once
// The statute corpus shipped with the service (server/data/statutes/statutes.jsonl, with
// its source note beside it): one record per article. Every legal basis the service shows
// is quoted from here, never typed by hand.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavio::resources {

struct StatuteArticle {
    std::string law;        // full title, "中华人民共和国民事诉讼法"
    std::string shortName;  // "民事诉讼法"
    std::string article;    // "第一百七十一条"
    std::string text;       // paragraphs joined by "\n"
};

class StatuteCorpus {
public:
    static const StatuteCorpus& shipped();

    // The article of a law named by its short name or full title.
    const StatuteArticle* find(const std::string& law, const std::string& article) const;
    // The article's text, or only its paragraph (from 1) when one is named; none when
    // either does not exist.
    std::optional<std::string> quote(const std::string& law, const std::string& article, int paragraph = 0) const;

private:
    std::vector<StatuteArticle> articles_;
    std::map<std::pair<std::string, std::string>, std::size_t> index_;
};

}  // namespace tavio::resources
