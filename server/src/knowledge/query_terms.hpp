#pragma once
// What a question asks, as retrieval can use it. Lawyers ask in sentences ("诉讼时效期间是多久"),
// not keyword lists: question words are dropped, law names and the asked-for kind of answer
// (a period) are noted, known legal terms and their statutory wording are taken whole, and
// the rest is cut into the two-character words the corpus uses.

#include <string>
#include <string_view>
#include <vector>

#include "knowledge/corpus.hpp"

namespace tavio::knowledge {

struct Term {
    std::u32string text;
    double weight = 1.0;  // the head of "A的B" weighs more: B is what is asked about
    int group = 0;        // terms of one group are alternative wordings: any one covers it
};

struct QueryTerms {
    std::vector<Term> terms;
    bool asksPeriod = false;            // 多久, 期限, 几天 …: a duration answers it
    std::vector<const Law*> laws;       // laws the question names ("民事诉讼法上诉期限")
    std::vector<const Law*> areaLaws;   // laws of an area it names (刑事 → 刑法, 刑事诉讼法)

    bool empty() const { return terms.empty(); }
    // The terms as display text, e.g. for the answer's legal points.
    std::vector<std::string> texts() const;
};

QueryTerms extractTerms(std::string_view question, const Corpus& corpus);

}  // namespace tavio::knowledge
