/*
 * Runs posted jobs on a fixed set of threads that share one mutex-guarded queue. post appends a
 * job and wakes one thread, and each thread's run loop takes the front job and counts it in
 * running_ while it runs. idle_ is signalled after each job so drain can return once nothing is
 * queued or running. stop sets stopping_, clears the queue, wakes everyone and joins.
 */
#include "extraction/workers.hpp"

#include <cstdio>
#include <exception>

namespace tavio::extraction {

Workers::Workers(int threads) {
    // Zero or a negative count still starts one thread.
    for (int i = 0; i < (threads > 0 ? threads : 1); ++i) threads_.emplace_back([this] { run(); });
}

Workers::~Workers() { stop(); }

bool Workers::post(std::function<void()> job) {
    {
        std::lock_guard guard(mutex_);
        if (stopping_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void Workers::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (jobs_.empty() && running_ == 0) || stopping_; });
}

void Workers::stop() {
    {
        std::lock_guard guard(mutex_);
        // A repeated stop, including the destructor's after an explicit call, returns once the
        // threads are joined.
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}

std::size_t Workers::queued() const {
    std::lock_guard guard(mutex_);
    return jobs_.size();
}

void Workers::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Checked before taking a job, so a thread woken by stop exits without running
            // anything left queued.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
        }
        try {
            job();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tavio-server: background job failed: %s\n", error.what());
        }
        {
            std::lock_guard guard(mutex_);
            --running_;
        }
        idle_.notify_all();
    }
}

}  // namespace tavio::extraction
