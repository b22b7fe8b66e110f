/*
 * Builds the procedure store from database, directory and tracks, then registers its routes on the
 * router.
 */
#include "procedure/module.hpp"

#include "procedure/routes.hpp"

namespace tavio::procedure {

Module::Module(storage::Database& db, matters::MatterDirectory& directory, const reference::TrackCatalogue& tracks,
               api::Router& router)
    : procedure_(db, directory, tracks) {
    router.add(routes(procedure_));
}

}  // namespace tavio::procedure
