#pragma once
// Citations are checked before an answer is stored: every marker must name a source of the
// run, every statute source must be an article of the corpus with the corpus's text, every
// article the text names ("《民法典》第一千五百条") must exist, and every case number it
// writes must be carried by a source. What fails is kept but marked `applicability`
// "uncertain" (shown as unverified, never as a valid citation).

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "knowledge/corpus.hpp"

namespace tavio::engine {

struct CheckedAnswer {
    nlohmann::json sources;   // the run's sources, flagged, plus any the text needed
    std::string validation;   // "verified", "failed" (something flagged) or "provisional" (nothing cited)
    std::vector<std::string> problems;  // one Chinese line per flagged citation
};

CheckedAnswer checkCitations(const std::string& text, nlohmann::json sources, const knowledge::Corpus& corpus);

// The markers of a text in order of first use: "L1", "M3#S2" (without brackets).
std::vector<std::string> citationMarkers(const std::string& text);

}  // namespace tavio::engine
