#pragma once
// The intake family composed: its store and its routes (its tables: schema.hpp). Built
// after the procedure module and the conversations it reads.

#include "api/router.hpp"
#include "intake/drafts.hpp"
#include "intake/routes.hpp"

namespace tavio::intake {

class Module {
public:
    Module(storage::Database& db, matters::MatterDirectory& directory, const reference::ReferenceData& reference,
           procedure::CaseProcedure& procedure, ai::Conversations& conversations, api::Router& router)
        : drafts_(db, directory, reference, procedure, conversations) {
        router.add(routes(drafts_));
    }

private:
    IntakeDrafts drafts_;
};

}  // namespace tavio::intake
