#pragma once
// The intake-draft operations of a matter (main.intakeDrafts.*): see drafts.hpp for the
// records. create { sourceText, sourceType? } and fromChat { conversationId, selections,
// idempotencyKey } answer 201 with the draft; extract, patch, confirm and discard take the
// draft's `version` and answer the draft; preview answers the preview.

#include "api/router.hpp"
#include "intake/drafts.hpp"

namespace tavio::intake {

api::RouteTable routes(IntakeDrafts& drafts);

}  // namespace tavio::intake
