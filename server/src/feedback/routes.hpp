#pragma once
// main.feedback: create (201 with the record) and listMine (a page of the caller's own
// feedback; with scope=tenant, every member's, for the team's owners and admins).

#include "api/router.hpp"
#include "feedback/feedback.hpp"

namespace tavio::feedback {

api::RouteTable routes(FeedbackStore& store);

}  // namespace tavio::feedback
