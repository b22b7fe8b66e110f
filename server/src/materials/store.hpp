#pragma once
// Materials: the files of a container (a matter or a workspace) with their title, category
// and pin, and the rule-based analysis of their text, shared by every material made from the
// same file (a copy is not analysed twice). When a file's text has been read, its analysis
// runs and its materials enter the full-text index.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

#include "extraction/workers.hpp"
#include "files/store.hpp"
#include "api/paging.hpp"
#include "materials/search.hpp"
#include "storage/database.hpp"
#include "storage/migrations.hpp"

namespace tavio::materials {

struct Container {
    std::string type;  // "matter" or "workspace"
    std::string id;
};

// Throws the 404 ApiError unless the tenant has this live container.
using ContainerCheck = std::function<void(const std::string& tenantId, const Container& container)>;

struct MaterialChanges {
    std::int64_t version = 0;
    std::optional<std::string> title;
    std::optional<std::optional<std::string>> category;  // a value, or null to clear the override
    std::optional<bool> pinned;
};

class MaterialStore : public MaterialSearch {
public:
    MaterialStore(storage::Database& db, files::FileStore& files, ContainerCheck check);
    ~MaterialStore() override;

    nlohmann::json list(const std::string& tenantId, const Container& container, const api::Page& page);
    nlohmann::json attach(const std::string& tenantId, const std::string& userId, const Container& container,
                          const std::string& fileId, const std::optional<std::string>& title);
    nlohmann::json get(const std::string& tenantId, const std::string& materialId);
    nlohmann::json patch(const std::string& tenantId, const std::string& materialId, const MaterialChanges& changes);
    void remove(const std::string& tenantId, const std::string& materialId);
    nlohmann::json fullText(const std::string& tenantId, const std::string& materialId);
    nlohmann::json analyse(const std::string& tenantId, const std::string& materialId, bool force);
    nlohmann::json copy(const std::string& tenantId, const std::string& userId, const std::string& materialId,
                        const Container& to);
    nlohmann::json move(const std::string& tenantId, const std::string& materialId, const Container& to);
    nlohmann::json indexStatus(const std::string& tenantId, const std::string& materialId);

    // MaterialSearch
    std::vector<MaterialHit> search(const std::string& tenantId, const std::string& matterId,
                                    const std::vector<std::string>& terms, int limit) override;
    std::optional<std::string> text(const std::string& tenantId, const std::string& materialId) override;
    std::vector<Filing> filings(const std::string& tenantId, const std::string& fileId) override;

    // The text of a material of this container, when it has been read (parties read from
    // pleadings): a material of another container counts as absent.
    std::optional<std::string> containerText(const std::string& tenantId, const Container& container,
                                             const std::string& materialId);

    // Waits until no analysis is queued or running (tests).
    void drain() { workers_.drain(); }

private:
    struct Row;
    std::optional<Row> row(const std::string& tenantId, const std::string& materialId);
    Row require(const std::string& tenantId, const std::string& materialId);
    std::string category(const Row& row);
    nlohmann::json view(const Row& row, bool withOverview);
    void ensureAnalysis(const std::string& tenantId, const std::string& fileId, bool force);
    void runAnalysis(const std::string& tenantId, const std::string& fileId);
    void textRead(const files::FileInfo& file);
    void indexFile(const std::string& tenantId, const std::string& fileId);

    storage::Database& db_;
    files::FileStore& files_;
    ContainerCheck check_;
    extraction::Workers workers_;
};

// The materials tables: materials, their analyses, and the full-text index.
storage::Schema schema();

}  // namespace tavio::materials
