#pragma once
// Documents of a container (a matter or a workspace): each a title, a kind and stance, a
// layout, a status along the allowed moves, and numbered versions of its sections. Every
// change of content writes a new version; `version` is the token a change must send back,
// and a stale one never overwrites (409).
//
// Record members: id, title, form, formLabel, stance, renderMode ("elements" | "narrative"),
// status ("draft" | "reviewing" | "approved" | "issued"), currentVersionNo, templateId,
// templateVersion, causeCode, containerType, containerId, version, createdAt, updatedAt and,
// in lists, draftingStatus. The view adds `version` {versionNo, sections, author,
// changeSummary, createdAt}, `drafting` {status, runId, error {code}} and `template`.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/template_catalog.hpp"
#include "storage/database.hpp"
#include "storage/paged_list.hpp"

namespace tavio::documents {

struct ContainerRef {
    std::string type;  // "matter" or "workspace"
    std::string id;
};

// Throws the service's 404 when the tenant has no such container.
using ContainerCheck = std::function<void(const std::string& tenantId, const ContainerRef&)>;

struct NewDocument {
    ContainerRef container;
    std::string form;
    std::string stance;
    std::optional<std::string> templateId;
    std::optional<std::string> title;
    std::optional<std::string> causeCode;
    std::optional<std::string> renderMode;
};

struct SectionChange {
    std::string key;
    std::optional<nlohmann::json> content;
    std::optional<bool> locked;
};

class DocumentStore {
public:
    DocumentStore(storage::Database& db, TemplateCatalog& templates, ContainerCheck containerCheck)
        : db_(db), templates_(templates), containerCheck_(std::move(containerCheck)) {}

    nlohmann::json create(const std::string& tenantId, const std::string& userId, const NewDocument& request);
    nlohmann::json list(const std::string& tenantId, const ContainerRef& container, const storage::Page& page);
    nlohmann::json view(const std::string& tenantId, const std::string& documentId);
    nlohmann::json rename(const std::string& tenantId, const std::string& documentId, std::int64_t version,
                          const std::string& title);
    void remove(const std::string& tenantId, const std::string& documentId);

    nlohmann::json patchSections(const std::string& tenantId, const std::string& documentId, std::int64_t version,
                                 const std::vector<SectionChange>& changes, const std::optional<std::string>& changeSummary);
    nlohmann::json convert(const std::string& tenantId, const std::string& documentId, std::int64_t version,
                           const std::string& to, bool acknowledgeLoss);
    nlohmann::json changeStatus(const std::string& tenantId, const std::string& documentId, std::int64_t version,
                                const std::string& status, const std::optional<std::string>& note);
    std::string markdown(const std::string& tenantId, const std::string& documentId);

    nlohmann::json versions(const std::string& tenantId, const std::string& documentId, const storage::Page& page);
    nlohmann::json versionRecord(const std::string& tenantId, const std::string& documentId, std::int64_t versionNo);
    nlohmann::json diff(const std::string& tenantId, const std::string& documentId, std::int64_t from, std::int64_t to);
    nlohmann::json restore(const std::string& tenantId, const std::string& documentId, std::int64_t versionNo,
                           std::int64_t version);

    // For the drafting runs: the current sections and the template definition, and a new
    // version written by the AI (only when the document is still at `expectedVersionNo`).
    struct Draftable {
        nlohmann::json record;
        nlohmann::json sections;
        nlohmann::json definition;
    };
    Draftable draftable(const std::string& tenantId, const std::string& documentId);
    void setDrafting(const std::string& tenantId, const std::string& documentId, const std::string& status,
                     const std::optional<std::string>& runId, const std::optional<std::string>& errorCode);
    bool writeDraft(const std::string& tenantId, const std::string& documentId, std::int64_t expectedVersionNo,
                    const nlohmann::json& sections, const std::string& changeSummary);

    static bool statusMoveAllowed(const std::string& from, const std::string& to);

private:
    nlohmann::json record(storage::Connection& db, const std::string& tenantId, const std::string& documentId);
    nlohmann::json sectionsOf(storage::Connection& db, const std::string& documentId, std::int64_t versionNo);
    nlohmann::json definitionOf(const std::string& tenantId, const nlohmann::json& record);
    // Writes a new version and bumps the token; false when `version` is stale.
    bool writeVersion(storage::Connection& db, const nlohmann::json& record, std::int64_t version, const nlohmann::json& sections,
                      const std::string& author, const std::optional<std::string>& summary);
    nlohmann::json viewOf(storage::Connection& db, const std::string& tenantId, const std::string& documentId);

    storage::Database& db_;
    TemplateCatalog& templates_;
    ContainerCheck containerCheck_;
};

}  // namespace tavio::documents
