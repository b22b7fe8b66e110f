#pragma once
// Chinese text search over the trigram indexes: a term of three or more characters is
// looked up in the index (a substring anywhere, "合同纠纷" inside "买卖合同纠纷"). Two
// characters cannot form a trigram: a table that keeps every two-character piece answers
// them where one exists; otherwise, like one-character terms, they are matched with LIKE.

#include <string>
#include <vector>

#include "storage/database.hpp"

namespace tavio::matters {

struct SearchTerms {
    std::vector<std::string> indexed;  // as FTS5 phrases, quotes doubled: "\"合同纠纷\""
    std::vector<std::string> pairs;    // two-character terms as typed: "张三"
    std::vector<std::string> short_;   // one-character terms as LIKE patterns with \ escapes: "%张%"
};

// Splits the text at white space (at most 5 terms; every term must match).
SearchTerms searchTerms(const std::string& text);

// "a%b" found literally inside a LIKE pattern (ESCAPE '\').
std::string likePattern(const std::string& text);

// The full-text indexes of this family, named here so no other text reaches their SQL.
enum class TextIndex { Matters, Parties };

// Merges a little of the index's segments after a change to it (a few pages' work), so a
// lookup keeps reading one or two segments instead of one per change.
void mergeIndex(storage::Connection& db, TextIndex index);

}  // namespace tavio::matters
