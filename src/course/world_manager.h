#pragma once
// The worlds. This keeps which worlds are unlocked and which one is in play, unlocks a world once
// enough candy has been banked in the world before it, and applies a world by pointing the course
// at that world's pools and values: the lane-pattern length, the platform spacing and the five
// platform pools of every lane, the candy, rotten candy, spike and rock pools, the rock rate, the
// water's look and behaviour, the weather, the backdrop, the six scenery layers, the starting
// platform's look and the music. Applying a world flashes the screen white and fades it out.
#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/renderable.h"
#include "platform/scene.h"

namespace lm {

class AudioManager;
class Camera;
class CandyGenerator;
class ClothShopMenu;
class GameManager;
class ObjectPooler;
class ObjectsPooler;
class PlatformGenerator;
class PrefsStore;
class RainSnowController;
class RockGenerator;
class RottenCandyGenerator;
class ScoreManager;
class SpikeGenerator;
class SpriteRenderer;
class UiImage;
class WaterController;

class WorldManager : public Component {
public:
    static constexpr int kWorlds = 5;
    template <class T>
    using PerWorld = std::array<T, kWorlds>;

    // The saved world to show at launch: "worldNumberKey", or world 0 when the saved number is
    // out of range or names a world whose unlock is not saved.
    static int savedWorld(const PrefsStore* store);

    // ---- state
    int worldNumber = 0;
    PerWorld<bool> worldFlags{true, false, false, false, false};
    float flashScreenAvg = 0;

    // ---- scene data: the per-world tables
    PerWorld<float> candyPNeeded{};  // entry w: candy banked in world w - 1 that opens world w
    PerWorld<int> platformFlagNumbersCount{};
    PerWorld<float> distanceBetweenPlats{};
    PerWorld<float> maxXdists{};
    PerWorld<float> rockCheckTimeSecs{};
    PerWorld<float> waterSpeeds{};
    PerWorld<float> waterTimeSecs{};
    PerWorld<bool> rainEffect{};
    PerWorld<bool> snowEffect{};

    // ---- wired by the scene's assembly
    // Pool i of every lane, per world.
    PerWorld<ObjectPooler*> onePlatPool{}, twoPlatPool{}, threePlatPool{}, fourPlatPool{}, fivePlatPool{};
    PerWorld<ObjectsPooler*> candyPoolers{}, rottenPoolers{}, spikePoolers{}, rockHpPoolers{}, rockMpPoolers{};
    std::vector<SceneObject*> starterPlatsSprites;
    std::vector<SceneObject*> waterSprites;
    // The selector's widgets: each world's run button, its locked button (child 2 holds the
    // progress text), the label shown once that progress applies, and each world's candy text.
    std::vector<SceneObject*> worldBtns, lockBtns, worldTexts, candyText;
    SpriteRenderer* objBGSprite = nullptr;
    PerWorld<SpriteId> BGSprites{};
    // The sky colour at the top of each world's backdrop: the camera clears to it, so a camera
    // that climbs above the backdrop sees more of the same sky.
    Camera* skyCamera = nullptr;
    PerWorld<Color> skyColors{};
    std::vector<SpriteRenderer*> objOneSprites, objTwoSprites, objThreeSprites, objFourSprites, objFiveSprites,
        objSixSprites;
    PerWorld<SpriteId> oneSprites{}, twoSprites{}, threeSprites{}, fourSprites{}, fiveSprites{}, sixSprites{};
    SceneObject* flashScreen = nullptr;

    void changeWorld(int w);
    void UnlockWorlds();
    void resetOnRun() { stopAllRoutines(); }

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "WorldManager"; }
    void fields(Fields& f) override;

private:
    void applyLayers(int w);

    GameManager* gameManager_ = nullptr;
    AudioManager* audioManager_ = nullptr;
    ScoreManager* scoreManager_ = nullptr;
    ClothShopMenu* clothShopMenu_ = nullptr;
    CandyGenerator* candyGenerator_ = nullptr;
    RottenCandyGenerator* rottenCandyGenerator_ = nullptr;
    RockGenerator* rockGenerator_ = nullptr;
    SpikeGenerator* spikeGenerator_ = nullptr;
    WaterController* waterController_ = nullptr;
    RainSnowController* rainSnowController_ = nullptr;
    std::array<PlatformGenerator*, 3> generators_{};
    UiImage* flashImage_ = nullptr;
};

}  // namespace lm
