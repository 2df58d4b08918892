#pragma once
// Carried by everything a generator places: once the object has scrolled behind the clean-up
// point it reports a dodged hazard to the missions, clears the pickup's pull and mark, and hides
// the object, which frees it in its pool.
#include "platform/scene.h"

namespace lm {

class MissionManager;
class PlayerController;
class RockController;
class SpikeController;
class DodgeSpikeController;
class RottenCandyController;
class CoinController;
class CandyController;

class PlatformDestroyer : public Component {
public:
    SceneObject* PlatformDestructionPoint = nullptr;
    MissionManager* missionManager = nullptr;
    PlayerController* playerController = nullptr;

    // Clears a coin's or candy's pull and a coin's row mark, as the clean-up and the run reset do.
    void clearPickupMarks();

    void wake() override;
    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "PlatformDestroyer"; }

private:
    // Name tests made once, when the copy is made.
    bool isRock_ = false, isSpike_ = false, isRotten_ = false, isCoin_ = false;
    RockController* rock_ = nullptr;
    SpikeController* spike_ = nullptr;
    DodgeSpikeController* dodge_ = nullptr;
    RottenCandyController* rotten_ = nullptr;
    CoinController* coin_ = nullptr;
    CandyController* candy_ = nullptr;
};

}  // namespace lm
