#pragma once
// The execution ledger's operations under /matters/{matterId}/execution (records: see
// ledger.hpp). Lists answer { titles } / { obligations } / { repayments }; creations 201;
// removals 204; a matter not in execution answers 409 NOT_EXECUTION_MATTER.

#include "api/router.hpp"
#include "ledger/ledger.hpp"

namespace tavio::ledger {

api::RouteTable routes(Ledger& ledger);

// The ledger composed: its tables and routes.
class Module {
public:
    Module(storage::Database& db, matters::MatterDirectory& directory, api::Router& router);

private:
    Ledger ledger_;
};

}  // namespace tavio::ledger
