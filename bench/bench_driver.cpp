#include "bench/bench_driver.h"

#include <stdexcept>
#include <string>

#include <SDL_keycode.h>

#include "app/session.h"
#include "core/player_controller.h"
#include "platform/scene.h"

namespace lm::bench {

namespace {
// The doors into a run, tried in this order while no run is going.
constexpr const char* kDoors[] = {"MainMenu.runButton", "ShopRunManager.runBtn"};
constexpr int64_t kDoorEvery = 15;     // frames between two tries
constexpr int64_t kJumpEvery = 54;     // 0.9 s
constexpr int64_t kHold = 4;           // a finger holds a key for a few frames
constexpr int64_t kDoubleJumpAfter = 18;
constexpr int64_t kDashEvery = kJumpEvery * 7;
}  // namespace

BenchDriver::BenchDriver(Session& session, bool jumps) : session_(session), jumps_(jumps) {
    SceneObject* p = session.scene().find("PlayerController");
    player_ = p ? p->get<PlayerController>() : nullptr;
    if (!player_) throw std::runtime_error("the scene has no PlayerController to drive");
}

bool BenchDriver::running() const { return player_->runningSG(); }

void BenchDriver::beforeFrame(int64_t frame) {
    const bool now = running();
    if (now && !wasRunning_) {
        ++runs_;
        if (firstRunFrame_ < 0) firstRunFrame_ = frame;
    }
    if (!now && wasRunning_) idleSince_ = frame;
    wasRunning_ = now;

    // The game's own player takes the screens between runs and plays them.
    if (!jumps_) return;
    if (!now) {
        if ((frame - idleSince_) % kDoorEvery == 0) {
            std::string reason;
            for (const char* door : kDoors)
                if (session_.click(door, reason)) break;
        }
        return;
    }
    const int64_t t = frame % kJumpEvery;
    const int64_t beat = frame / kJumpEvery;
    if (t == 0) session_.keyDown(SDLK_c);
    if (t == kHold) session_.keyUp(SDLK_c);
    if (beat % 2 == 1 && t == kDoubleJumpAfter) session_.keyDown(SDLK_c);
    if (beat % 2 == 1 && t == kDoubleJumpAfter + kHold) session_.keyUp(SDLK_c);
    if (frame % kDashEvery == kJumpEvery / 2) session_.keyDown(SDLK_d);
    if (frame % kDashEvery == kJumpEvery / 2 + kHold) session_.keyUp(SDLK_d);
}

}  // namespace lm::bench
