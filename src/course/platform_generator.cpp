/*
 * Extends a lane by moving a cursor rightward and placing pooled platforms behind it. Each update
 * may shift the range of pools, then returns early unless the cursor is left of the generation
 * point, the lane's flag is on and the pool widths are known. A placed platform gets its item
 * slots from its name, and fillSlot gives each slot to a timed item that is due or to the next in
 * a fixed cycle. The generators' flags and the game manager's counter carry state from one slot to
 * the next.
 */
#include "course/platform_generator.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/player_controller.h"
#include "course/candy_generator.h"
#include "course/coin_generator.h"
#include "course/fall_platform_controller.h"
#include "course/medicine_generator.h"
#include "course/object_pooler.h"
#include "course/powerup_generator.h"
#include "course/rotten_candy_generator.h"
#include "course/spike_generator.h"
#include "course/taffy_generator.h"
#include "platform/physics.h"

namespace lm {

namespace {
constexpr float kItemHeight = 1.5f;
}

void PlatformGenerator::sceneStart() {
    Scene& s = scene();
    playerController = s.require("PlayerController").get<PlayerController>();
    coinGenerator = s.require("CoinGenerator").get<CoinGenerator>();
    taffyGenerator = s.require("TaffyGenerator").get<TaffyGenerator>();
    candyGenerator = s.require("CandyGenerator").get<CandyGenerator>();
    powerupGenerator = s.require("PowerupGenerator").get<PowerupGenerator>();
    medicineGenerator = s.require("MedicineGenerator").get<MedicineGenerator>();
    spikeGenerator = s.require("SpikeGenerator").get<SpikeGenerator>();
    rottenCandyGenerator = s.require("RottenCandyGenerator").get<RottenCandyGenerator>();
    gameManager = s.require("GameManager").get<GameManager>();
    platformStuffPos = {};
    // update writes these by the index of platformPos, so platformPos must be filled before this
    // and must not grow afterwards.
    xPlatformPos.assign(platformPos.size(), 0.0f);
    avPlatsMin = 0;
    avPlatsMax = 1;
    // The scene's value serves both as the distance between difficulty steps and as the value a
    // new run returns to.
    avPlatsMetersStart = avPlatsMeters;
}

// Restores only the pool range and its next threshold; the cursor stays where it is.
void PlatformGenerator::resetOnRun() {
    avPlatsMin = 0;
    avPlatsMax = 1;
    avPlatsMeters = avPlatsMetersStart;
}

// Takes at most one step per call. With a start value of 100, the pools drawn from are 0 at first,
// 0-1 past 100 m, 1-2 past 200 m, 2-3 past 300 m and 3-4 past 400 m, where the range stops because
// avPlatsMax has reached kPools.
void PlatformGenerator::makePlatHarder() {
    if (!(playerController->meterCountSG() > float(avPlatsMeters)) || avPlatsMax >= kPools) return;
    const int oldMax = avPlatsMax;
    avPlatsMax += 1;
    avPlatsMeters += avPlatsMetersStart;
    // Compared with the old maximum, so the first step widens the range from one pool to two and
    // later steps slide it along.
    if (avPlatsMin + 2 == oldMax) avPlatsMin += 1;
}

// Measures one copy per pool by its box collider; a missing pool, copy or box leaves that width at
// 0. Sizing the vector to kPools is also what lets update start placing.
void PlatformGenerator::updatePlatsWidth() {
    platformsWidth.assign(kPools, 0.0f);
    for (int i = 0; i < kPools; ++i) {
        ObjectPooler* pool = platformObjectPooleds[size_t(i)];
        if (!pool) continue;
        // An empty pool is asked for a copy, so that there is something to measure.
        SceneObject* sample = pool->pooledObjects.empty() ? pool->GetPooledObject() : pool->pooledObjects.front();
        if (auto* box = sample ? sample->get<BoxCollider2D>() : nullptr) platformsWidth[size_t(i)] = box->size().x;
    }
}

void PlatformGenerator::update(float) {
    makePlatHarder();
    SceneObject& cursor = object();
    Vec3 c = cursor.position();
    if (!(c.x < generationPoint->position().x)) return;

    for (size_t i = 0; i < platformPos.size(); ++i) xPlatformPos[i] = platformPos[i]->position().x;
    std::sort(xPlatformPos.begin(), xPlatformPos.end());
    // Only the largest x is used: for 10, 20 and 30 with a distance of 5, the last entry becomes
    // 35.
    if (!xPlatformPos.empty()) xPlatformPos.back() += distanceBetweenPlat;

    // While the lane's flag is off, the cursor keeps to that x, so that building resumes beyond
    // the rightmost listed platform once the flag is on.
    if (!gameManager->platformFlagPassive[size_t(platformLevel)]) {
        if (!xPlatformPos.empty()) cursor.setPosition({xPlatformPos.back(), c.y, c.z});
        return;
    }

    // Until a world has installed its pools (0.1 s after start) there is nothing to place, and the
    // cursor waits where it is.
    if (platformsWidth.size() != size_t(kPools)) return;
    // The upper bound is exclusive, so the opening range of 0 to 1 yields only pool 0.
    platformSelector = scene().random().rangeInt(avPlatsMin, avPlatsMax);
    ObjectPooler* pool = platformObjectPooleds[size_t(platformSelector)];
    if (!pool) return;
    platformWidth = platformsWidth[size_t(platformSelector)];
    // From a cursor at 10, with a gap of 2 and a width of 6, the platform is centred at 15 and the
    // cursor moves to its right edge at 18.
    randomPosition = {c.x + platformWidth * 0.5f + maxXdist, c.y, c.z};
    cursor.setPosition({c.x + platformWidth + maxXdist, c.y, c.z});

    SceneObject* plat = pool->GetPooledObject();
    plat->setPosition(randomPosition);
    plat->tag = platformTag;

    // A reused copy may still be marked as falling, so the mark is cleared and the body made
    // static before the copy is shown.
    if (plat->nameContains("Fall Platform")) {
        if (auto* fall = plat->get<FallPlatformController>()) fall->falling = false;
        if (auto* body = plat->get<Body2D>()) body->setType(BodyType::Static);
        platformSize = 1;
        platformStuffPos[0] = 0;
    }
    plat->show();

    if (plat->nameContains("Short Plat") || plat->nameContains("Medium Plat")) {
        platformSize = 1;
        platformStuffPos[0] = 0;
    } else if (plat->nameContains("Long Plat")) {
        // A width of 9 puts the two slots 2 units either side of the centre.
        platformSize = 2;
        platformStuffPos[0] = -platformWidth / 4.5f;
        platformStuffPos[1] = platformWidth / 4.5f;
    } else if (plat->nameContains("Very Plat")) {
        // A width of 16 puts the slots at -5, 0 and 5 from the centre.
        platformSize = 3;
        platformStuffPos[0] = -platformWidth / 3.2f;
        platformStuffPos[1] = 0;
        platformStuffPos[2] = platformWidth / 3.2f;
    } else if (!plat->nameContains("Fall Platform")) {
        platformSize = 0;  // not a platform kind that carries items
    }

    // Slots are filled from left to right, so several timed items due together can land on one
    // platform.
    for (int s = 0; s < platformSize; ++s) {
        stuffPos = {randomPosition.x + platformStuffPos[size_t(s)], randomPosition.y + kItemHeight, randomPosition.z};
        fillSlot();
    }
}

// Puts one item in the slot. Due timed items come first, in the order rotten candy, powerup,
// taffy, medicine; the flags not served stay up for later slots. Each branch lowers its flag and
// restarts its timer only after placing, so the wait counts from the placement.
void PlatformGenerator::fillSlot() {
    if (rottenCandyGenerator->rottenTimerFlagSG()) {
        rottenCandyGenerator->rottenTimerFlagSG(false);
        rottenCandyGenerator->GenerateRotten(stuffPos);
        rottenCandyGenerator->startRoutine("RottenTimerCo", rottenCandyGenerator->RottenTimerCo());
    } else if (powerupGenerator->powerupTimerFlagSG()) {
        powerupGenerator->powerupTimerFlagSG(false);
        powerupGenerator->GeneratePowerup(stuffPos);
        powerupGenerator->startRoutine("PowerupTimerCo", powerupGenerator->PowerupTimerCo());
    } else if (taffyGenerator->taffyTimerFlagSG()) {
        taffyGenerator->taffyTimerFlagSG(false);
        taffyGenerator->GenerateTaffy(stuffPos);
        taffyGenerator->startRoutine("TaffyTimerCo", taffyGenerator->TaffyTimerCo());
    } else if (medicineGenerator->medicineTimerFlagSG()) {
        medicineGenerator->medicineTimerFlagSG(false);
        medicineGenerator->GenerateMedicine(stuffPos);
        medicineGenerator->startRoutine("MedicineTimerCo", medicineGenerator->MedicineTimerCo());
    } else {
        // Slots without a timed item cycle through coins, candy, coins, spikes. The counter lives
        // in the game manager, so the cycle runs on across platforms, and timed items do not
        // advance it.
        int& n = gameManager->stuffOnPlatNum;
        if (n <= 0) {
            coinGenerator->GenerateCoins(stuffPos);
            n += 1;
        } else if (n == 1) {
            candyGenerator->GenerateCandy(stuffPos, false);
            n += 1;
        } else if (n == 2) {
            coinGenerator->GenerateCoins(stuffPos);
            n += 1;
        } else {
            spikeGenerator->GenerateSpikes(stuffPos);
            n = 0;
        }
    }
}

void PlatformGenerator::fields(Fields& f) {
    f("platformLevel", platformLevel, Data);
    f("platformTag", platformTag, Data);
    f("distanceBetweenPlat", distanceBetweenPlat);
    f("maxXdist", maxXdist);
    f("platformObjectPooleds", platformObjectPooleds);
    f("platformsWidth", platformsWidth);
    f("platformSelector", platformSelector);
    f("platformWidth", platformWidth);
    f("randomPosition", randomPosition);
    f("platformStuffPos", platformStuffPos);
    f("platformSize", platformSize);
    f("stuffPos", stuffPos);
    f("platformPos", platformPos);
    f("xPlatformPos", xPlatformPos);
    f("avPlatsMin", avPlatsMin);
    f("avPlatsMax", avPlatsMax);
    f("avPlatsMeters", avPlatsMeters, Data);
    f("avPlatsMetersStart", avPlatsMetersStart);
    f("generationPoint", generationPoint);
}

}  // namespace lm
