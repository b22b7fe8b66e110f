#pragma once
// Worker threads run their work through `runReporting`, so an exception never escapes a
// thread (which would end the program): it is reported on standard error instead.

#include <exception>
#include <iostream>
#include <string_view>

namespace tavio::core {

// Runs `body`; false when it threw, after reporting what it threw.
template <class Body>
bool runReporting(std::string_view thread, Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        std::cerr << "后台线程出错（" << thread << "）：" << e.what() << std::endl;
    } catch (...) {
        std::cerr << "后台线程出错（" << thread << "）：未知异常" << std::endl;
    }
    return false;
}

}  // namespace tavio::core
