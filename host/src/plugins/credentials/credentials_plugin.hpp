#pragma once
// "plugin:credentials|get_token" → text or null; "set_token" {token} → {persistent}: false
// when the token is kept in memory only, for this run; "delete_token" → null. The token store's calls may wait on the desktop bus, so they
// run on a worker thread.

#include "bridge/router.hpp"
#include "bridge/serial_worker.hpp"
#include "plugins/credentials/secret_store.hpp"

namespace tavio::plugins::credentials {

void registerCredentials(bridge::Router& router, TokenStore& store, bridge::SerialWorker& worker);

}  // namespace tavio::plugins::credentials
