#pragma once
// The "ai" operations of document drafting runs: start, read, stop, retry and the event
// stream; and the hooks the document routes use to start runs and wait for them.

#include "api/router.hpp"
#include "documents/drafting_runs.hpp"
#include "documents/routes.hpp"

namespace tavio::documents {

api::RouteTable draftingRoutes(DraftingRuns& runs, DocumentStore& documents);
DraftingHooks draftingHooks(DraftingRuns& runs);

}  // namespace tavio::documents
