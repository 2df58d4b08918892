#pragma once
// A thread of its own that shows finished frames, so that the game's thread does not wait while
// the display takes the picture. The game hands a frame over and goes on; before it touches the
// window (or anything the showing uses) again, it settles: it waits until that frame is shown.
// Only one frame is ever in flight, so the window is never used from two threads at once.
//
// Started once; handing a frame over, showing it and settling allocate nothing.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace lm {

class PresentThread {
public:
    // Starts the thread; `show` runs on it once for every frame handed over.
    explicit PresentThread(std::function<void()> show);
    // Waits until the frame in flight is shown, then stops the thread and joins it.
    ~PresentThread();
    PresentThread(const PresentThread&) = delete;
    PresentThread& operator=(const PresentThread&) = delete;

    // Hands the finished frame over and returns at once. A frame still in flight is waited for
    // first (two frames are never in flight); the milliseconds that took are returned.
    double handOver();
    // Waits until the frame handed over last is shown. Returns the milliseconds waited (zero
    // when nothing was in flight).
    double settle();

    bool inFlight() const;
    // Frames handed over and frames shown so far.
    uint64_t handed() const;
    uint64_t shown() const;
    // How long the latest frame shown took to show, on the thread, in milliseconds.
    double lastShowMs() const;
    // Threads waiting in settle() or handOver() now.
    int waiting() const;

private:
    void loop();
    double waitUntilShownLocked(std::unique_lock<std::mutex>& lock);

    std::function<void()> show_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;   // a frame was handed over, or the thread is to stop
    std::condition_variable shown_;  // a frame was shown
    uint64_t handedCount_ = 0, shownCount_ = 0;
    double lastShowMs_ = 0;
    int waiting_ = 0;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once everything above is set
};

}  // namespace lm
