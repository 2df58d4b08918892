/*
 * Passes frames to a second thread with two counters under one mutex: a frame is in flight exactly
 * while handedCount_ is ahead of shownCount_. handOver() raises the first and wakes loop(), which
 * runs the callback and then brings the second level. That releases whoever is blocked in
 * waitUntilShownLocked().
 */
#include "platform/present_thread.h"

#include <chrono>

namespace lm {

namespace {
using Steady = std::chrono::steady_clock;
double millisSince(Steady::time_point t) { return std::chrono::duration<double, std::milli>(Steady::now() - t).count(); }
}  // namespace

PresentThread::PresentThread(std::function<void()> show) : show_(std::move(show)), thread_([this] { loop(); }) {}

PresentThread::~PresentThread() {
    {
        std::unique_lock lock(mutex_);
        waitUntilShownLocked(lock);
        // Set under the mutex, so loop() cannot miss it between testing its condition and going to
        // sleep.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PresentThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || handedCount_ != shownCount_; });
        if (handedCount_ == shownCount_) return;  // stopping, nothing left to show
        // Unlocked while showing, so the getters can answer and a caller can begin waiting during
        // a slow show_().
        lock.unlock();
        const Steady::time_point start = Steady::now();
        show_();
        const double took = millisSince(start);
        lock.lock();
        lastShowMs_ = took;
        // Same as adding one: handOver() raises its count only when both are equal, so from 4 and
        // 4 it goes to 5 and stays there until this line.
        shownCount_ = handedCount_;
        shown_.notify_all();
    }
}

double PresentThread::waitUntilShownLocked(std::unique_lock<std::mutex>& lock) {
    if (handedCount_ == shownCount_) return 0;
    const Steady::time_point start = Steady::now();
    ++waiting_;
    shown_.wait(lock, [this] { return handedCount_ == shownCount_; });
    --waiting_;
    return millisSince(start);
}

double PresentThread::handOver() {
    double waited = 0;
    {
        std::unique_lock lock(mutex_);
        waited = waitUntilShownLocked(lock);
        ++handedCount_;
    }
    wake_.notify_one();
    return waited;
}

double PresentThread::settle() {
    std::unique_lock lock(mutex_);
    return waitUntilShownLocked(lock);
}

bool PresentThread::inFlight() const {
    std::lock_guard lock(mutex_);
    return handedCount_ != shownCount_;
}

uint64_t PresentThread::handed() const {
    std::lock_guard lock(mutex_);
    return handedCount_;
}

uint64_t PresentThread::shown() const {
    std::lock_guard lock(mutex_);
    return shownCount_;
}

double PresentThread::lastShowMs() const {
    std::lock_guard lock(mutex_);
    return lastShowMs_;
}

int PresentThread::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

}  // namespace lm
