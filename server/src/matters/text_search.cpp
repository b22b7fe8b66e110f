/*
 * Splits search text into FTS5 phrases, two-character terms and LIKE patterns by character count,
 * escapes each for where it goes, and asks an FTS5 index to merge segments after a change.
 */
#include "matters/text_search.hpp"

#include <sstream>

#include "api/validation.hpp"

namespace tavio::matters {

// Example: "a%b" becomes "%a\%b%", so the % matches literally and the pattern matches anywhere.
std::string likePattern(const std::string& text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern + "%";
}

// Only the two enum values reach the SQL, each mapped to a fixed statement.
void mergeIndex(storage::Connection& db, TextIndex index) {
    if (index == TextIndex::Matters) {
        db.query("INSERT INTO matter_search (matter_search, rank) VALUES ('merge', 16)").run();
    } else {
        db.query("INSERT INTO party_search (party_search, rank) VALUES ('merge', 16)").run();
    }
}

SearchTerms searchTerms(const std::string& text) {
    SearchTerms terms;
    std::istringstream words(text);
    std::string word;
    int count = 0;
    // The count is checked after a word is read, so the sixth word stops the loop unused.
    while (words >> word && count++ < 5) {
        // Counts characters, not bytes: "张三" is 2 although it is 6 bytes of UTF-8.
        auto length = api::characterCount(word);
        if (length >= 3) {
            std::string phrase = "\"";
            // Doubles each quote inside the phrase: a"bc becomes "a""bc".
            for (char c : word) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
            terms.indexed.push_back(phrase + "\"");
        } else if (length == 2) {
            terms.pairs.push_back(word);
        } else {
            terms.short_.push_back(likePattern(word));
        }
    }
    return terms;
}

}  // namespace tavio::matters
