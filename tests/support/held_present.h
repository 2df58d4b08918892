#pragma once
// A frame kept in flight on the present thread until something on the test's thread waits for
// it, so a test can tell an operation that waits for the frame being shown from one that does
// not, without sleeping.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lm::test {

class HeldPresent {
public:
    // Runs on the present thread: while held, the frame stays in flight until let go.
    void show() {
        std::unique_lock lock(mutex_);
        if (held_) {
            released_.wait(lock, [this] { return letGo_; });
            held_ = letGo_ = false;
        }
        ++shown_;
    }
    // The next frame shown stays in flight (call it with nothing in flight).
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
        letGo_ = false;
    }
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            letGo_ = true;
        }
        released_.notify_all();
    }
    int shown() const { return shown_.load(); }

    // Runs `op` on this thread while the held frame is in flight; the frame is let go as soon as
    // some thread waits for it (`waiting` > 0), or once `op` returned without waiting. Returns the
    // frames shown when `op` returned.
    int shownWhen(const std::function<int()>& waiting, const std::function<void()>& op) {
        std::atomic<bool> done{false};
        std::thread opener([&] {
            while (!done.load() && waiting() == 0) std::this_thread::yield();
            letGo();
        });
        op();
        const int shownThen = shown();
        done = true;
        opener.join();
        return shownThen;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false, letGo_ = false;
    std::atomic<int> shown_{0};
};

}  // namespace lm::test
