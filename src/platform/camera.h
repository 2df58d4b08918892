#pragma once
// An orthographic camera: it sees orthoSize world units above and below its centre, and as
// much sideways as the viewport's aspect ratio gives (with a least width, see minViewWidth). Shake moves only what is drawn.
#include <cstdint>

#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class Camera : public Component {
public:
    float orthoSize = 5;
    bool enabled = true;
    Color background{0.55f, 0.80f, 0.95f, 1};
    int depth = 0;  // cameras draw in order of depth
    float aspect = 16.0f / 9.0f;  // width over height of the viewport; set by the renderer

    // World point to viewport coordinates: (0,0) bottom-left, (1,1) top-right of the view.
    Vec3 worldToViewport(Vec3 world) const;
    // The least width of world the camera shows (0: no least width). On a viewport narrower
    // than that at orthoSize (a 4:3 tablet) the camera sees more above and below instead of less
    // to the sides.
    float minViewWidth = 0;

    // The visible world rectangle: half its height (orthoSize, or more where minViewWidth asks
    // for it) and half its width.
    float viewHalfHeight() const;
    float halfWidth() const { return viewHalfHeight() * aspect; }

    // The render-only offset of the current shake.
    Vec2 shakeOffset;
};

// One camera shake at a time per shaker: a magnitude (the offset reaches magnitude ×
// offsetPerMagnitude world units), roughness in wobbles per second, fade in and fade out in
// seconds of game time. It writes the camera's render offset only; the camera's object never
// moves. The wobble is smooth noise that is the same in every session. A shake started while
// one runs takes over at the current strength.
class CameraShaker : public Component {
public:
    Camera* camera = nullptr;  // the camera on the same object when left empty
    float offsetPerMagnitude = 0.12f;
    void shakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
    bool shaking() const { return phase_ != Phase::Idle; }
    // Ends the shake at once and clears the offset (also when the object is hidden).
    void stop();
    float strength() const { return level_; }  // 0 to 1 along the fades
    void update(float dt) override;
    void activeChanged(bool nowActive) override;

private:
    enum class Phase { Idle, FadeIn, FadeOut };
    Phase phase_ = Phase::Idle;
    float magnitude_ = 0, roughness_ = 0, fadeIn_ = 0, fadeOut_ = 0, t_ = 0, level_ = 0, seed_ = 0;
    uint32_t shakes_ = 0;
};

}  // namespace lm
