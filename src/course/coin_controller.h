#pragma once
// A coin on the course. Touched by the character it chimes, sparkles, turns fully transparent and
// pays 2 coins (3 while double coins is on); it then stays in place, paying nothing more, until
// the clean-up hides it. While the magnet is on it flies to the character from within its range.
#include "course/pickup_controller.h"

namespace lm {

class AudioSource;

class CoinController : public PickupController {
public:
    static constexpr float kCoinValue = 2, kDoubleCoinValue = 3;
    // The magnet takes no coin this far or further behind the character.
    static constexpr float kMagnetBehind = 4;

    bool goToPlayerCoin = false;
    float coinSpeedToMagnet = 0;  // units per second
    float coinRangeToMagnet = 0;  // units

    // The coin's own sprite and effect (its sound is on it too).
    SpriteRenderer* look() const { return look_; }
    ParticleEmitter* effect() const { return effect_; }

    void wake() override;
    void sceneStart() override;
    void update(float dt) override;
    void onTriggerEnter(Collider2D& other) override;
    const char* typeName() const override { return "CoinController"; }
    void fields(Fields& f) override {
        f("goToPlayerCoin", goToPlayerCoin);
        f("coinSpeedToMagnet", coinSpeedToMagnet, Data);
        f("coinRangeToMagnet", coinRangeToMagnet, Data);
    }

private:
    SpriteRenderer* look_ = nullptr;
    AudioSource* sound_ = nullptr;
    ParticleEmitter* effect_ = nullptr;
};

}  // namespace lm
