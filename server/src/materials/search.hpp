#pragma once
// The material index as the AI engine reads it: the extracted text of every material in
// the service's full-text index (SQLite FTS5, trigram), per tenant and container. The
// engine asks for the passages of one matter that match its search terms, and for the
// whole text of a material it cites.

#include <optional>
#include <string>
#include <vector>

namespace tavio::materials {

struct MaterialHit {
    std::string materialId;
    std::string fileId;
    std::string title;
    std::string category;
    std::string excerpt;  // the matching passage, terms marked 【】
    double rank = 0;      // position in the answer, best (BM25) first
};

// One place a file is filed: the material made from it in a container.
struct Filing {
    std::string materialId;
    std::string containerType;  // "matter" or "workspace"
    std::string containerId;
    std::string title;
    std::string category;
};

class MaterialSearch {
public:
    virtual ~MaterialSearch() = default;
    // Materials of the matter whose title or text contains any of the terms (terms of fewer
    // than three characters are matched as plain substrings), best first.
    virtual std::vector<MaterialHit> search(const std::string& tenantId, const std::string& matterId,
                                            const std::vector<std::string>& terms, int limit) = 0;
    // The extracted text of a material of the tenant, when it has been read.
    virtual std::optional<std::string> text(const std::string& tenantId, const std::string& materialId) = 0;
    // The materials the tenant made from a file, in every container it is filed in.
    virtual std::vector<Filing> filings(const std::string& tenantId, const std::string& fileId) = 0;
};

}  // namespace tavio::materials
