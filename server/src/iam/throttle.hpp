#pragma once
// Sign-in attempts under attack. Failed attempts are counted per client address and per
// account over a sliding window; past the limit further attempts are refused with 429 and a
// sentence saying when to retry, before any password is hashed. Hashing itself runs in a
// small number of slots: a sign-in that finds every slot taken is refused at once instead
// of holding one of the threads that serve everyone else.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tavio::iam {

struct ThrottleSettings {
    int failuresPerAccount = 5;    // within the window
    int failuresPerAddress = 30;   // within the window; all local clients share 127.0.0.1
    std::chrono::seconds window{15 * 60};
    int hashingSlots = 1;          // password hashes computed at once
    std::size_t keptKeys = 10000;  // addresses and accounts remembered at most
};

class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;
    explicit SignInThrottle(ThrottleSettings settings = {}) : settings_(settings) {}

    // Throws RATE_LIMITED (429) when the address or the account is locked out.
    void check(const std::string& address, const std::string& account);
    void failed(const std::string& address, const std::string& account);
    void succeeded(const std::string& account);

    // Holds one hashing slot for its lifetime; throws RATE_LIMITED when none is free.
    class Slot {
    public:
        explicit Slot(SignInThrottle& throttle);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        SignInThrottle& throttle_;
    };

    // For tests: the clock the window is measured on.
    void setNow(Clock::time_point now) { fixedNow_ = now; }

private:
    Clock::time_point now() const { return fixedNow_ == Clock::time_point{} ? Clock::now() : fixedNow_; }
    // Seconds until the key's oldest counted failure leaves the window, or 0 when not locked.
    std::int64_t lockedFor(std::deque<Clock::time_point>& failures, int limit, Clock::time_point now) const;
    void record(std::unordered_map<std::string, std::deque<Clock::time_point>>& map, const std::string& key,
                Clock::time_point now);

    ThrottleSettings settings_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> byAddress_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> byAccount_;
    int hashing_ = 0;
    Clock::time_point fixedNow_{};
};

}  // namespace tavio::iam
