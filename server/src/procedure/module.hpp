#pragma once
// The procedure family composed: its store and its routes (its tables: schema.hpp). The
// composition root lists procedure::schema() after the matters schema and builds the module
// after the matters module:
//   procedure::Module procedure{db, matters.directory(), referenceData.tracks, router};

#include "api/router.hpp"
#include "reference/tracks.hpp"
#include "matters/directory.hpp"
#include "procedure/service.hpp"
#include "storage/database.hpp"

namespace tavio::procedure {

class Module {
public:
    Module(storage::Database& db, matters::MatterDirectory& directory, const reference::TrackCatalogue& tracks, api::Router& router);
    CaseProcedure& procedure() { return procedure_; }

private:
    CaseProcedure procedure_;
};

}  // namespace tavio::procedure
