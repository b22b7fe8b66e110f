/*
 * Builds the matters family at startup. It constructs the stores over the shared database and the
 * directory, adds the matter and party search providers and recycle-bin entries, and hands one
 * route table to the router. The directory and recycle bin are direct members. The stores sit in a
 * struct that the header only declares, reached through a pointer. Because directory_ is declared
 * before stores_, it already exists when the stores take a reference to it.
 */
#include "matters/module.hpp"

#include "api/api_error.hpp"
#include "api/paging.hpp"
#include "api/validation.hpp"
#include "matters/codes.hpp"
#include "matters/container_routes.hpp"
#include "matters/plan.hpp"
#include "matters/routes.hpp"

namespace tavio::matters {

// Members are built in declaration order, so containers exists before parties, notes and records,
// which take it by reference in the initialiser list.
struct Module::Stores {
    Stores(storage::Database& db, const reference::ReferenceData& reference, MatterDirectory& directory)
        : matters(db, reference.causes),
          containers(directory),
          parties(db, containers),
          notes(db, containers),
          records(db, containers),
          overviews(db, directory, reference) {}
    Matters matters;
    Containers containers;
    Parties parties;
    Notes notes;
    WorkRecords records;
    Overviews overviews;
};

Module::Module(storage::Database& db, const reference::ReferenceData& referenceData, search::Search& tenantSearch,
               api::Router& router)
    : directory_(db), stores_(nullptr) {
    // The lambdas below capture references to members of this Stores object. They stay valid only
    // while stores_ is neither reset nor replaced.
    stores_ = std::make_unique<Stores>(db, referenceData, directory_);
    auto& matters = stores_->matters;
    auto& parties = stores_->parties;
    // Each provider takes the tenant from the call, so a search only reaches the calling tenant's
    // matters.
    tenantSearch.add({"matter", "案件", [&matters](const search::SearchQuery& q) {
                    return matters.search(q.call.tenant().tenantId, q.text, q.limit);
                }});
    // Each recycle-bin entry pairs a listing callback with a restore callback under one kind name.
    recycleBin_.add({"matter", [&matters](const std::string& tenantId, int limit) { return matters.deleted(tenantId, limit); },
                     [&matters](const std::string& tenantId, const std::string& id) { matters.restore(tenantId, id); }});
    tenantSearch.add({"party", "当事人", [&parties](const search::SearchQuery& q) {
                    return parties.search(q.call.tenant().tenantId, q.text, q.limit);
                }});
    recycleBin_.add({"party", [&parties](const std::string& tenantId, int limit) { return parties.deleted(tenantId, limit); },
                     [&parties](const std::string& tenantId, const std::string& id) { parties.restore(tenantId, id); }});
    // The container routes go into the same table before the router takes it by move.
    auto table = routes({directory_, recycleBin_, matters, stores_->overviews, referenceData});
    addContainerRoutes(table, parties, stores_->notes, stores_->records);
    router.add(std::move(table));
}

// Defined here, where Stores is complete, because the unique_ptr's deleter needs the full type.
Module::~Module() = default;

void Module::setMaterialText(MaterialText source) { stores_->parties.setMaterialText(std::move(source)); }

}  // namespace tavio::matters
