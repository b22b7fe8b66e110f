#pragma once
// The "main" operations of documents, their versions and templates, and the firm's own
// templates. Record members are told in document_store.hpp and template_catalog.hpp.

#include <functional>
#include <optional>
#include <string>

#include "api/router.hpp"
#include "documents/document_store.hpp"
#include "documents/template_catalog.hpp"

namespace tavio::documents {

// What the document routes ask of the drafting runs: start one, refuse changes while one is
// active, stop the run of a document about to be deleted.
struct DraftingHooks {
    std::function<std::string(const std::string& tenantId, const std::string& userId, const std::string& documentId,
                              const std::optional<std::string>& instructions)>
        start;
    std::function<void(const std::string& tenantId, const std::string& documentId)> requireIdle;
    std::function<void(const std::string& tenantId, const std::string& documentId)> stopFor;
};

api::RouteTable routes(DocumentStore& documents, TemplateCatalog& templates, DraftingHooks drafting);

}  // namespace tavio::documents
