#pragma once
#include "api/router.hpp"
#include "materials/store.hpp"

namespace tavio::materials {

// main.materials.*: list, attach, get, patch, remove, text, analyze, copy, move.
api::RouteTable routes(MaterialStore& store);
// ai.materialIndex: how far a material is in the index the AI questions search.
api::RouteTable indexRoutes(MaterialStore& store);

}  // namespace tavio::materials
