#pragma once
// What the drafting runs read about a document's matter, gathered from the families that
// hold it: the matter with its parties and proceeding, the case events in force, the
// filed materials, and statute articles from the shipped corpus.

#include <memory>

#include "documents/drafting_runs.hpp"
#include "engine/engine.hpp"
#include "knowledge/library.hpp"
#include "materials/store.hpp"
#include "matters/directory.hpp"
#include "procedure/service.hpp"
#include "reference/routes.hpp"
#include "storage/database.hpp"

namespace tavio::app {

struct DraftingFamilies {
    storage::Database& db;
    matters::MatterDirectory& directory;
    const reference::ReferenceData& reference;
    procedure::CaseProcedure& procedure;
    materials::MaterialStore& materials;
    std::shared_ptr<knowledge::StatuteLibrary> statutes;
    engine::Engine* proseWriter;  // none: the built-in drafter's prose stands
};

documents::DraftingSources draftingSources(DraftingFamilies families);

}  // namespace tavio::app
