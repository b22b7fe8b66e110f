#pragma once
// The matters family composed: its tables, the directory other families ask, the stores
// behind its routes, its search providers and its recycle-bin entries.

#include <memory>

#include "api/router.hpp"
#include "matters/directory.hpp"
#include "matters/matters.hpp"
#include "matters/parties.hpp"
#include "matters/recycle_bin.hpp"
#include "reference/routes.hpp"
#include "search/search.hpp"
#include "storage/database.hpp"

namespace tavio::matters {

class Module {
public:
    // Migrates the tables, adds the matter and party searches and the routes.
    Module(storage::Database& db, const reference::ReferenceData& referenceData, search::Search& tenantSearch,
           api::Router& router);
    ~Module();

    MatterDirectory& directory() { return directory_; }
    RecycleBin& recycleBin() { return recycleBin_; }
    // Where parties.extract reads a material's recognised text (the materials family).
    void setMaterialText(MaterialText source);

private:
    struct Stores;
    MatterDirectory directory_;
    RecycleBin recycleBin_;
    std::unique_ptr<Stores> stores_;
};

}  // namespace tavio::matters
