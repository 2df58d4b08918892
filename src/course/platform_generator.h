/*
 * Declares the state and the entry points for placing one lane's platforms. sceneStart must run
 * before update, as it fills the collaborator pointers, and updatePlatsWidth must run once the
 * pools are set, as update places nothing without the widths.
 */
#pragma once
// One lane's course builder: a cursor that walks right, placing a platform from one of five pools
// whenever it is behind the generation point, and filling the platform's item slots.
#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace lm {

class CandyGenerator;
class CoinGenerator;
class GameManager;
class MedicineGenerator;
class ObjectPooler;
class PlayerController;
class PowerupGenerator;
class RottenCandyGenerator;
class SpikeGenerator;
class TaffyGenerator;

class PlatformGenerator : public Component {
public:
    static constexpr int kPools = 5;

    int platformLevel = 0;
    std::string platformTag = "Floor";
    float distanceBetweenPlat = 0;
    float maxXdist = 0;
    std::array<ObjectPooler*, kPools> platformObjectPooleds{};
    // Indexed like platformObjectPooleds; 0 where nothing could be measured.
    std::vector<float> platformsWidth;
    int platformSelector = 0;
    float platformWidth = 0;
    Vec3 randomPosition;
    // Offsets in x from the platform's centre. Only the first platformSize entries are current;
    // the rest may be left from an earlier platform.
    std::array<float, 4> platformStuffPos{};
    int platformSize = 0;
    Vec3 stuffPos;
    // Their x positions decide where the cursor waits while the lane is switched off.
    std::vector<SceneObject*> platformPos;
    std::vector<float> xPlatformPos;
    // The draw covers pools from avPlatsMin up to, but not including, avPlatsMax.
    int avPlatsMin = 0, avPlatsMax = 1;
    // The metre count to pass for the next step; each step adds avPlatsMetersStart.
    int avPlatsMeters = 100;
    int avPlatsMetersStart = 100;
    SceneObject* generationPoint = nullptr;

    PlayerController* playerController = nullptr;
    CoinGenerator* coinGenerator = nullptr;
    TaffyGenerator* taffyGenerator = nullptr;
    CandyGenerator* candyGenerator = nullptr;
    PowerupGenerator* powerupGenerator = nullptr;
    MedicineGenerator* medicineGenerator = nullptr;
    SpikeGenerator* spikeGenerator = nullptr;
    RottenCandyGenerator* rottenCandyGenerator = nullptr;
    GameManager* gameManager = nullptr;

    void resetOnRun();
    void makePlatHarder();
    void updatePlatsWidth();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "PlatformGenerator"; }
    void fields(Fields& f) override;

private:
    void fillSlot();
};

}  // namespace lm
