#pragma once
// The matter's materials as the engine reads them: the material index finds the materials
// that bear on a question, and each one's text is cut into numbered segments so an answer
// can cite the passage it quotes ([M1#S2]). The files a question carries (focus references
// and attachments) are read first, whether or not their words match.

#include <string>
#include <vector>

#include "engine/material_search.hpp"
#include "files/store.hpp"
#include "materials/search.hpp"

namespace tavio::ai {

// A material's text cut into segments of about a paragraph; numbering starts at 1 and is the
// same every time the same text is cut.
std::vector<std::string> segmentsOf(const std::string& text);

class MaterialPassages : public engine::MaterialSearch {
public:
    MaterialPassages(materials::MaterialSearch& materials, files::FileStore& files) : materials_(materials), files_(files) {}

    std::vector<engine::MaterialPassage> search(const engine::MaterialQuery& query) override;

    // Refuses (400, naming "fileIds.n") a file the tenant does not have, and in a matter's
    // conversation a file filed only in other matters or workspaces.
    void checkAttachments(const std::string& tenantId, const std::string& matterId, const std::vector<std::string>& fileIds);

private:
    materials::MaterialSearch& materials_;
    files::FileStore& files_;
};

}  // namespace tavio::ai
