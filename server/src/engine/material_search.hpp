#pragma once
// How the assistant reads a matter's own materials: the materials service implements this
// over its material index (text of each filed material cut into numbered segments) and the
// composition root hands it to the engine. Without one, answers cite statutes only.

#include <string>
#include <vector>

namespace tavio::engine {

struct MaterialQuery {
    std::string tenantId;
    std::string matterId;              // empty for a general conversation
    std::vector<std::string> fileIds;  // attachments and focus references of the question
    std::vector<std::string> terms;    // the question's legal terms
    std::string question;              // the question as asked
    std::size_t limit = 6;
};

struct MaterialPassage {
    std::string materialId;
    std::string title;     // the material's title ("起诉状")
    std::string category;  // may be empty
    int segment = 0;       // 1-based segment number inside the material (the "#S2" of [M1#S2])
    std::string text;      // the segment's text as indexed
};

class MaterialSearch {
public:
    virtual ~MaterialSearch() = default;
    // Passages of the matter's materials (or of the given files) that match the query, best
    // first. Only materials of `tenantId` may be read.
    virtual std::vector<MaterialPassage> search(const MaterialQuery& query) = 0;
};

}  // namespace tavio::engine
