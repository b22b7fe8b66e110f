#pragma once
#include "files/store.hpp"
#include "api/router.hpp"

namespace tavio::files {

// The origin under which the store's endpoints are reached: the configured one, else the
// one the request came to (its Host header, when that is a plain host name and port).
std::string storeOrigin(const api::Request& request, const std::string& configured);

// main.files.*: formats, upload credentials, confirmation, records, text, download links.
api::RouteTable routes(FileStore& store, std::string configuredOrigin);

}  // namespace tavio::files
