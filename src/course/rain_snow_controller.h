#pragma once
// The weather: a rain and a snow emitter carried along with the character, so the particles fall
// over whatever part of the course is in view, and leaning against its motion, so the faster it
// runs the more the rain and the snow stream past it.
#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class Body2D;
class ParticleEmitter;

class RainSnowController : public Component {
public:
    // ---- wired by the scene's assembly: the emitters sit on children of this object
    ParticleEmitter* rainPS = nullptr;
    ParticleEmitter* snowPs = nullptr;
    // ---- scene data: the share of the character's horizontal speed the particles drift back by
    float rainPsX = 0;
    float snowPsX = 0;
    // ---- state
    Vec3 lastPos;     // the character's position when it last moved
    float disx = 0;   // the character's last horizontal step

    // Starts the rain and shows its emitter, or stops and hides it; the same for the snow.
    void setWeather(bool rain, bool snow);

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "RainSnowController"; }
    void fields(Fields& f) override;

private:
    SceneObject* player_ = nullptr;
    Body2D* playerBody_ = nullptr;
};

}  // namespace lm
