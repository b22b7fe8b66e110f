#pragma once
// The assistant's word on a deadline: given how the rules derived it and the articles it rests
// on, the engine explains it. The built-in engine writes the derivation out, quotes every
// basis from the shipped corpus (a basis the corpus lacks is said to need checking, never
// quoted from memory) and adds the articles retrieval finds for the deadline's subject. A
// model, when one is configured, writes from the same record and articles; its text is kept
// only if every article it names is one of them and in the corpus.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "knowledge/library.hpp"

namespace tavio::ai {

struct DeadlineStory {
    std::string title;               // 上诉期限（判决）
    std::vector<std::string> lines;  // the derivation in words, each a sentence
    struct Basis {
        std::string law;      // as the record names it ("民事诉讼法", "中华人民共和国民法典")
        std::string article;  // "第一百七十一条"
    };
    std::vector<Basis> basis;
};

class DeadlineExplainer {
public:
    DeadlineExplainer(std::shared_ptr<knowledge::StatuteLibrary> statutes, std::unique_ptr<engine::Engine> engine)
        : statutes_(std::move(statutes)), engine_(std::move(engine)) {}

    // {text, engine ("builtin" or "model"), sources}: plain sentences without field names
    // or citation markers, ready to be shown as they are.
    nlohmann::json explain(const DeadlineStory& story);
    const knowledge::Corpus& corpus() const { return statutes_->corpus(); }

private:
    std::string builtin(const DeadlineStory& story, const nlohmann::json& sources, std::size_t basisCount);

    std::shared_ptr<knowledge::StatuteLibrary> statutes_;
    std::unique_ptr<engine::Engine> engine_;
};

// The bases a free text names: every "《law》第…条" whose law the corpus knows by that name.
std::vector<DeadlineStory::Basis> basisNamedIn(const std::string& text, const knowledge::Corpus& corpus);

}  // namespace tavio::ai
