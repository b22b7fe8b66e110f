// Sign-in throttling: locked out past the limit, per account and per address, free again
// once the failures leave the window.
#include <gtest/gtest.h>

#include "api/api_error.hpp"
#include "iam/throttle.hpp"

namespace {

using tavio::iam::SignInThrottle;
using namespace std::chrono_literals;

bool allowed(SignInThrottle& throttle, const std::string& address, const std::string& account) {
    try {
        throttle.check(address, account);
        return true;
    } catch (const tavio::api::ApiError& error) {
        EXPECT_EQ(error.status(), 429);
        return false;
    }
}

TEST(SignInThrottle, LocksOutPerAccountAndPerAddressForTheWindow) {
    SignInThrottle throttle({.failuresPerAccount = 3, .failuresPerAddress = 5, .window = 600s});
    auto start = SignInThrottle::Clock::now();
    throttle.setNow(start);
    for (int i = 0; i < 3; ++i) throttle.failed("10.0.0.1", "alice@example.test");
    EXPECT_FALSE(allowed(throttle, "10.0.0.9", "alice@example.test"));  // the account, from anywhere
    EXPECT_TRUE(allowed(throttle, "10.0.0.1", "bob@example.test"));     // the address is below its limit
    for (int i = 0; i < 2; ++i) throttle.failed("10.0.0.1", "carol" + std::to_string(i) + "@example.test");
    EXPECT_FALSE(allowed(throttle, "10.0.0.1", "bob@example.test"));  // the address, for any account

    throttle.setNow(start + 599s);
    EXPECT_FALSE(allowed(throttle, "10.0.0.9", "alice@example.test"));
    throttle.setNow(start + 601s);
    EXPECT_TRUE(allowed(throttle, "10.0.0.9", "alice@example.test"));
    EXPECT_TRUE(allowed(throttle, "10.0.0.1", "bob@example.test"));
}

TEST(SignInThrottle, HashingSlotsAreBounded) {
    SignInThrottle throttle({.hashingSlots = 1});
    {
        SignInThrottle::Slot first(throttle);
        EXPECT_THROW(SignInThrottle::Slot second(throttle), tavio::api::ApiError);
    }
    EXPECT_NO_THROW(SignInThrottle::Slot again(throttle));
}

}  // namespace
