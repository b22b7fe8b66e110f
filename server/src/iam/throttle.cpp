/*
 * Counts failed sign-ins as timestamp deques in two maps, one keyed by client address and one by
 * account, behind one mutex. check prunes failures older than the window and throws a 429 with the
 * longer wait when either key holds its limit; Slot holds one of hashingSlots concurrent hashes
 * from its construction to its destruction.
 */
#include "iam/throttle.hpp"

#include "api/api_error.hpp"

namespace tavio::iam {

namespace {
api::ApiError lockedOut(std::int64_t seconds) {
    // Rounds up: 61 seconds reads as 2 minutes, 60 as 1.
    std::int64_t minutes = (seconds + 59) / 60;
    return api::ApiError::tooMany("登录尝试过于频繁，请在 " + std::to_string(minutes) + " 分钟后重试")
        .withExtra("retryAfterSeconds", seconds);
}
}  // namespace

std::int64_t SignInThrottle::lockedFor(std::deque<Clock::time_point>& failures, int limit,
                                       Clock::time_point now) const {
    while (!failures.empty() && failures.front() + settings_.window <= now) failures.pop_front();
    // Pruning edits the stored deque itself; with limit 5, five failures still inside the window
    // lock the key.
    if (static_cast<int>(failures.size()) < limit) return 0;
    auto left = std::chrono::duration_cast<std::chrono::seconds>(failures.front() + settings_.window - now).count();
    // Truncating to whole seconds can give 0 while the key is still locked, so the wait is at
    // least 1 second.
    return left < 1 ? 1 : left;
}

void SignInThrottle::check(const std::string& address, const std::string& account) {
    std::lock_guard guard(mutex_);
    auto at = now();
    std::int64_t wait = 0;
    if (auto it = byAddress_.find(address); it != byAddress_.end()) {
        wait = std::max(wait, lockedFor(it->second, settings_.failuresPerAddress, at));
    }
    if (auto it = byAccount_.find(account); it != byAccount_.end()) {
        wait = std::max(wait, lockedFor(it->second, settings_.failuresPerAccount, at));
    }
    if (wait > 0) throw lockedOut(wait);
}

void SignInThrottle::record(std::unordered_map<std::string, std::deque<Clock::time_point>>& map,
                            const std::string& key, Clock::time_point now) {
    // Eviction runs only when a key not yet in the map arrives at capacity.
    if (map.size() >= settings_.keptKeys && !map.count(key)) {
        // Forget keys whose failures have all left the window; if none, forget one at random
        // rather than grow without bound.
        for (auto it = map.begin(); it != map.end();) {
            it = (it->second.empty() || it->second.back() + settings_.window <= now) ? map.erase(it) : std::next(it);
        }
        if (map.size() >= settings_.keptKeys) map.erase(map.begin());
    }
    auto& failures = map[key];
    failures.push_back(now);
    // Only the newest `limit` failures matter; keep no more than a few more.
    while (failures.size() > 64) failures.pop_front();
}

void SignInThrottle::failed(const std::string& address, const std::string& account) {
    std::lock_guard guard(mutex_);
    auto at = now();
    record(byAddress_, address, at);
    record(byAccount_, account, at);
}

void SignInThrottle::succeeded(const std::string& account) {
    std::lock_guard guard(mutex_);
    // Only the account is cleared; the address keeps its failures.
    byAccount_.erase(account);
}

SignInThrottle::Slot::Slot(SignInThrottle& throttle) : throttle_(throttle) {
    std::lock_guard guard(throttle_.mutex_);
    // The test and the increment share one lock, so two sign-ins cannot both take the last slot.
    if (throttle_.hashing_ >= throttle_.settings_.hashingSlots) {
        throw api::ApiError::tooMany("登录的人较多，请稍后重试").withExtra("retryAfterSeconds", 1);
    }
    ++throttle_.hashing_;
}

SignInThrottle::Slot::~Slot() {
    std::lock_guard guard(throttle_.mutex_);
    --throttle_.hashing_;
}

}  // namespace tavio::iam
