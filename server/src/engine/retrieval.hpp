#pragma once
// What a run looks up before any engine writes: the question's legal points, the articles
// that govern it, and the passages of the matter's materials that bear on it — numbered as
// the answer will cite them ([L1]…, [M1#S2]…).

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/material_search.hpp"
#include "knowledge/library.hpp"

namespace tavio::engine {

struct RetrievalRequest {
    std::string question;
    std::string tenantId;
    std::string matterId;
    std::string matterTitle;
    std::vector<std::string> fileIds;
    std::vector<Turn> history;
};

// Throws EngineFailure("RETRIEVAL_FAILED") when the statute index or the materials cannot be read.
EngineInput retrieve(const RetrievalRequest& request, knowledge::StatuteLibrary& statutes, MaterialSearch* materials);

}  // namespace tavio::engine
