/*
 * Carries the weather emitters along with the character and tilts their particles against its
 * speed. setWeather switches each emitter; update sets the drift and then shifts this object by
 * the character's step since the last frame.
 */
#include "course/rain_snow_controller.h"

#include "platform/particle_emitter.h"
#include "platform/physics.h"

namespace lm {

namespace {
void setEmitter(ParticleEmitter* ps, bool on) {
    if (!ps) return;
    SceneObject& o = ps->object();
    if (on) {
        // Shown before playing, and stopped before hiding, so that both calls reach an active
        // object.
        o.show();
        ps->play();
    } else {
        ps->stop();
        o.hide();
    }
}

void lean(ParticleEmitter* ps, float drift) {
    if (ps && ps->velocityOverLifetimeXMultiplier != drift) ps->velocityOverLifetimeXMultiplier = drift;
}
}  // namespace

void RainSnowController::sceneStart() {
    player_ = &scene().require("PlayerController");
    playerBody_ = player_->get<Body2D>();
    lastPos = player_->position();
}

void RainSnowController::setWeather(bool rain, bool snow) {
    setEmitter(rainPS, rain);
    setEmitter(snowPs, snow);
}

void RainSnowController::update(float) {
    const float vx = playerBody_ ? playerBody_->velocity().x : 0;
    // At speed 10 with a share of 0.5 the drift is -5.
    lean(rainPS, -(vx * rainPsX));
    lean(snowPs, -(vx * snowPsX));
    const Vec3 p = player_->position();
    disx = p.x - lastPos.x;
    // Adding the step, rather than copying x, keeps the object's own offset from the character;
    // vertical movement is not followed.
    if (disx != 0) object().translate({disx, 0, 0});
    if (p != lastPos) lastPos = p;
}

void RainSnowController::fields(Fields& f) {
    f("rainPS", rainPS);
    f("snowPs", snowPs);
    f("rainPsX", rainPsX, Data);
    f("snowPsX", snowPsX, Data);
    f("lastPos", lastPos);
    f("disx", disx);
}

}  // namespace lm
