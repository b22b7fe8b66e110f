#pragma once
// Feedback a user writes from the interface (a problem, a suggestion, a correction of
// content), kept in the tenant it was written in.
//
// Record: id, category (bug | suggestion | content | other), text, pageRef (the view or
// case it was written from, or null), status (new | triaged | closed), triageNote (only
// once someone has answered), createdAt; in the team's list also userId and email.

#include <nlohmann/json.hpp>

#include <string>

#include "api/call.hpp"
#include "storage/database.hpp"
#include "storage/migrations.hpp"
#include "storage/paged_list.hpp"

namespace tavio::feedback {

storage::Schema schema();

struct NewFeedback {
    std::string category;
    std::string text;
    std::string pageRef;  // empty when none
};

class FeedbackStore {
public:
    explicit FeedbackStore(storage::Database& db) : db_(db) {}

    nlohmann::json create(const api::Membership& tenant, const api::Principal& user, const NewFeedback& feedback);
    // The caller's own feedback in the tenant, newest first.
    nlohmann::json listMine(const api::Membership& tenant, const api::Principal& user, const storage::Page& page);
    // Everyone's feedback in the tenant, newest first: for its owners and admins only.
    nlohmann::json listTenant(const api::Membership& tenant, const storage::Page& page);

private:
    storage::Database& db_;
};

}  // namespace tavio::feedback
