#pragma once
// The templates a tenant drafts from: the built-in library and the firm's own templates
// derived from it. A firm template is a built-in template with a patch over it — members
// replace the template's, and `definition.sections` given as an object keyed by section
// key changes those sections member by member. Firm templates are drafts until activated;
// only active ones are offered for drafting; retired ones stay readable for the documents
// drafted from them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "documents/template_library.hpp"
#include "storage/database.hpp"
#include "storage/paged_list.hpp"

namespace tavio::documents {

struct TenantTemplateChange {
    std::optional<std::string> name;
    std::optional<nlohmann::json> patch;
};

class TemplateCatalog {
public:
    TemplateCatalog(storage::Database& db, const TemplateLibrary& library) : db_(db), library_(library) {}

    const TemplateLibrary& library() const { return library_; }

    // Library records of built-in and active firm templates, filtered, one page.
    nlohmann::json list(const std::string& tenantId, const TemplateFilter& filter, const storage::Page& page);
    // A whole template, built-in or the tenant's own; 404 when unknown, TEMPLATE_INVALID
    // when its definition does not hold together.
    nlohmann::json get(const std::string& tenantId, const std::string& templateId, std::optional<int> version = std::nullopt);
    // The template to draft a kind in: an active firm template of the kind and stance
    // first, then the library's choice.
    std::optional<nlohmann::json> resolve(const std::string& tenantId, const std::string& form, const std::string& stance,
                                          const std::string& causeCode);

    // The firm's templates.
    nlohmann::json listTenant(const std::string& tenantId, const storage::Page& page);
    nlohmann::json getTenant(const std::string& tenantId, const std::string& id);
    nlohmann::json createTenant(const std::string& tenantId, const std::string& baseTemplateId, const std::string& name,
                                const nlohmann::json& patch);
    nlohmann::json updateTenant(const std::string& tenantId, const std::string& id, std::int64_t version,
                                const TenantTemplateChange& change);
    nlohmann::json setTenantStatus(const std::string& tenantId, const std::string& id, std::int64_t version,
                                   const std::string& status);
    // Removal keeps the row for the recycle bin; restoring brings it back as it was.
    void removeTenant(const std::string& tenantId, const std::string& id);
    bool restoreTenant(const std::string& tenantId, const std::string& id);

    // The patch laid over a base template (exposed for tests).
    static nlohmann::json applyPatch(nlohmann::json base, const nlohmann::json& patch);

private:
    nlohmann::json tenantRecord(storage::Connection& db, const std::string& tenantId, const std::string& id);
    nlohmann::json derived(const nlohmann::json& record);

    storage::Database& db_;
    const TemplateLibrary& library_;
};

}  // namespace tavio::documents
