#pragma once
// The worlds. This holds the current world and applies the parts of a world the course is built
// from: the lane-pattern length, the platform spacing and the five platform pools of every lane,
// and the world's music. Unlocking, the selection widgets, hazards, water, weather and scenery
// per world come with the worlds themselves.
#include <array>
#include <vector>

#include "platform/scene.h"

namespace lm {

class AudioManager;
class GameManager;
class ObjectPooler;
class PlatformGenerator;

class WorldManager : public Component {
public:
    static constexpr int kWorlds = 5;

    int worldNumber = 0;
    std::array<bool, kWorlds> worldFlags{true, false, false, false, false};
    std::array<int, kWorlds> platformFlagNumbersCount{};
    std::array<float, kWorlds> distanceBetweenPlats{};
    std::array<float, kWorlds> maxXdists{};
    // Pool i of every lane, per world.
    std::array<ObjectPooler*, kWorlds> onePlatPool{}, twoPlatPool{}, threePlatPool{}, fourPlatPool{},
        fivePlatPool{};
    float flashScreenAvg = 0;

    void changeWorld(int w);
    void UnlockWorlds() {}
    void resetOnRun() { stopAllRoutines(); }

    void sceneStart() override;
    const char* typeName() const override { return "WorldManager"; }
    void fields(Fields& f) override;

private:
    GameManager* gameManager_ = nullptr;
    AudioManager* audioManager_ = nullptr;
    std::array<PlatformGenerator*, 3> generators_{};
};

}  // namespace lm
