#pragma once
// Plays the game for the benchmark when the game's own autoplay does not: takes the title
// screen's and the boost screen's doors into a run whenever no run is going and jumps on a fixed
// rhythm (a jump every 0.9 s, a double jump after every other one, a dash now and then).
// Everything it does is fixed by the frame number, so runs repeat exactly. With autoplay in
// control it only watches for the first run.
#include <cstdint>

namespace lm {
class Session;
class PlayerController;
}

namespace lm::bench {

class BenchDriver {
public:
    BenchDriver(Session& session, bool jumps);

    // Before frame number `frame` (counted from 0): the driver's input for that frame.
    void beforeFrame(int64_t frame);

    bool running() const;
    // The frame at which the first run started (-1 before).
    int64_t firstRunFrame() const { return firstRunFrame_; }
    int runsStarted() const { return runs_; }
    PlayerController& player() { return *player_; }

private:
    Session& session_;
    PlayerController* player_ = nullptr;
    bool jumps_;
    bool wasRunning_ = false;
    int64_t firstRunFrame_ = -1;
    int64_t idleSince_ = 0;
    int runs_ = 0;
};

}  // namespace lm::bench
