#include "resources/statutes.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "resources/embedded.hpp"

namespace tavio::resources {

const StatuteCorpus& StatuteCorpus::shipped() {
    static const StatuteCorpus corpus = [] {
        auto text = embeddedFile("statutes/statutes.jsonl");
        if (!text) throw std::runtime_error("the statute corpus is not built in");
        StatuteCorpus built;
        std::string_view rest = *text;
        while (!rest.empty()) {
            auto end = rest.find('\n');
            auto line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (line.find_first_not_of(" \r\t") == std::string_view::npos) continue;
            auto record = nlohmann::json::parse(line);
            built.articles_.push_back({record.at("law"), record.at("shortName"), record.at("article"), record.at("text")});
            const auto& added = built.articles_.back();
            auto position = built.articles_.size() - 1;
            built.index_.emplace(std::pair{added.law, added.article}, position);
            built.index_.emplace(std::pair{added.shortName, added.article}, position);
        }
        return built;
    }();
    return corpus;
}

const StatuteArticle* StatuteCorpus::find(const std::string& law, const std::string& article) const {
    auto found = index_.find({law, article});
    return found == index_.end() ? nullptr : &articles_[found->second];
}

std::optional<std::string> StatuteCorpus::quote(const std::string& law, const std::string& article,
                                                int paragraph) const {
    const auto* found = find(law, article);
    if (!found) return std::nullopt;
    if (paragraph <= 0) return found->text;
    std::size_t start = 0;
    for (int n = 1; n < paragraph; ++n) {
        start = found->text.find('\n', start);
        if (start == std::string::npos) return std::nullopt;
        ++start;
    }
    auto end = found->text.find('\n', start);
    return found->text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace tavio::resources
