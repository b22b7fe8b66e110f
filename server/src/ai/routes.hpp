#pragma once
#include "ai/conversations.hpp"
#include "ai/deadline_explainer.hpp"
#include "ai/practice.hpp"
#include "ai/runs.hpp"
#include "api/router.hpp"

namespace tavio::ai {

// The route table of the "ai" service: conversations with their messages and runs, the run
// event streams, and the practice helpers.
api::RouteTable routes(Conversations& conversations, RunManager& runs, DeadlineExplainer& explainer);

}  // namespace tavio::ai
