#pragma once
// The character's animator parameters as a run sets them every frame: its vertical speed
// ("jumpVelocity"), whether it is off the ground ("jump") and its run speed ("speed", left as it
// is while the game stands still, so a pause does not stop the run's look). Each is written only
// when it changes. The run's character and the tutorial's share it.
#include "platform/animator.h"
#include "platform/math.h"

namespace lm {

struct RunAnimatorParams {
    float lastJumpVelocity = 0, lastSpeed = 0;
    bool lastJump = false;

    void apply(Animator& animator, Vec2 velocity, bool grounded, bool timeRuns) {
        if (velocity.y != lastJumpVelocity) {
            lastJumpVelocity = velocity.y;
            animator.setFloat("jumpVelocity", velocity.y);
        }
        if (!grounded != lastJump) {
            lastJump = !grounded;
            animator.setBool("jump", !grounded);
        }
        if (timeRuns && velocity.x != lastSpeed) {
            lastSpeed = velocity.x;
            animator.setFloat("speed", velocity.x);
        }
    }
};

}  // namespace lm
