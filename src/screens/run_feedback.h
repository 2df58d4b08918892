#pragma once
// The run's feedback on the heads-up display and around the character: a collected coin, candy
// or taffy flies from where it was to its counter, which pulses as it lands; a coin worth more
// under double coins shows its "+3" where it was taken; a hit flashes the screen's edges in the
// colour of the bar it hurts and knocks the character back a little; a death gets its beat: a
// dark puff where the character fell out of the view or sank, and the view dimming before the
// revival offer. Everything here is drawn from fixed sets of widgets made with the scene, so
// playing never makes new objects; with every flyer busy a pickup just counts without flying.
#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class Camera;
class ParticleEmitter;
class PlayerController;
class SpriteRenderer;
class UiImage;
class UiRect;
class UiText;

class RunFeedback : public Component {
public:
    enum class Kind { Coin, Candy, Taffy };
    static constexpr int kKinds = 3;
    static constexpr int kFlyers = 16;
    static constexpr int kPops = 6;
    static constexpr float kFlightSec = 0.5f;
    static constexpr float kPulseSec = 0.25f;
    static constexpr float kPopSec = 0.7f;
    static constexpr float kFlashSec = 0.35f;
    static constexpr float kKnockSec = 0.25f;
    static constexpr float kKnockDistance = 0.3f;  // units back from the character's place
    static constexpr float kDimAlpha = 0.55f;
    static constexpr float kDimSec = 0.9f;

    // Scene references, set when the scene is built.
    Camera* camera = nullptr;
    SceneObject* hud = nullptr;  // the counters' group: nothing flies while it is hidden
    std::array<UiImage*, kFlyers> flyers{};
    std::array<UiText*, kPops> pops{};
    std::array<UiImage*, kKinds> targets{};  // the counters' icons: a flyer wears its counter's
    UiImage* flash = nullptr;  // the screen-edge flash, over the whole canvas
    SceneObject* characterLook = nullptr;  // its pictures are knocked back on a hit
    ParticleEmitter* deathPuff = nullptr;

    // Calls from the game.
    void pickedUp(Kind kind, Vec3 world, bool doubled);
    void hit(Color tint);
    void died();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "RunFeedback"; }

    // What is on its way or showing, for tests.
    int flying() const;
    float pulse(Kind kind) const { return pulse_[size_t(kind)]; }
    float dim() const { return dim_; }

private:
    struct Flight {
        bool busy = false;
        Kind kind = Kind::Coin;
        Vec2 from, to;
        float t = 0;
    };
    struct Pop {
        bool busy = false;
        Vec2 at;
        float t = 0;
    };

    bool toCanvas(Vec3 world, Vec2& out) const;
    void clearAll();
    void puffAt(Vec2 world);
    void knock(float dx);  // the character's pictures, this far from the character

    PlayerController* player_ = nullptr;
    std::array<Flight, kFlyers> flights_{};
    std::array<Pop, kPops> popState_{};
    std::array<float, kKinds> pulse_{};
    std::array<Vec2, kKinds> targetSize_{};
    Color flashTint_;
    float flashT_ = 0;
    float knockT_ = 0;
    std::vector<SpriteRenderer*> lookParts_;  // found once, at scene start
    float dim_ = 0;
    bool dying_ = false;
    bool fellOut_ = false;
};

}  // namespace lm
