#pragma once
// One background thread that runs posted jobs one after the other, so that slow
// synchronous work (a folder scan, a credential-store call) never blocks the window.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavio::bridge {

class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();  // finishes the queued jobs, then joins
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tavio::bridge
