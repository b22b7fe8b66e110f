/*
 * Wraps QueryReader for list routes that read only the page, finishing the reader before the page
 * is returned.
 */
#include "api/paging.hpp"

#include "api/validation.hpp"

namespace tavio::api {

Page readPage(const Call& call, std::int64_t defaultSize) {
    QueryReader in(call);
    auto page = in.page(defaultSize);
    in.finish();
    return page;
}

}  // namespace tavio::api
