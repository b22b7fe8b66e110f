#pragma once
// A small pool of background workers for slow work (text recognition), so that no request
// thread ever waits for it. Jobs run in the order they were posted; stop() lets the running
// jobs finish, drops the queued ones and joins.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavio::extraction {

class Workers {
public:
    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Queues a job; false once stopping. A job that throws is reported on stderr and dropped.
    bool post(std::function<void()> job);
    // Waits until the queue is empty and no job runs (tests, orderly shutdown).
    void drain();
    void stop();
    std::size_t queued() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    int running_ = 0;
    bool stopping_ = false;
};

}  // namespace tavio::extraction
