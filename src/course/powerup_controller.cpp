#include "course/powerup_controller.h"

#include "core/player_controller.h"
#include "platform/particle_emitter.h"
#include "progression/mission_manager.h"
#include "progression/powerup_shop_menu.h"
#include "screens/audio_manager.h"

namespace lm {

namespace {
// The six kinds by tag: their entry of the shop's durations, the effect they start and the
// mission they count toward.
struct Kind {
    const char* tag;
    size_t timeIndex;
    int mission;
};
constexpr Kind kKinds[] = {
    {"magnetPo", 0, 18},      // collectmagnet
    {"shieldPo", 1, 19},      // collectshield
    {"ghostPo", 2, 20},       // collectghost
    {"nomanaPo", 3, 22},      // collectnomana
    {"doublecoinPo", 4, 21},  // collectDoublecoin
    {"sweetcandyPo", 5, 23},  // collectsweetcandy
};

void activate(PlayerController& p, size_t kind, float seconds) {
    switch (kind) {
        case 0: p.activeMagnet(seconds); break;
        case 1: p.activeShield(seconds); break;
        case 2: p.activeGhost(seconds); break;
        case 3: p.activeNomana(seconds); break;
        case 4: p.activeDoublecoin(seconds); break;
        case 5: p.activeSweetcandy(seconds); break;
        default: break;
    }
}
// How long a kind lasts: the duration the powerup shop sells (its `powerupTimes`, whole seconds).
// A shop without durations of its own gives every kind the starting duration.
constexpr float kStartingDuration = 10;
template <class Shop>
float shopDuration(const Shop& shop, size_t kind) {
    if constexpr (requires { shop.powerupTimes[kind]; })
        return float(shop.powerupTimes[kind]);
    else
        return kStartingDuration;
}
}  // namespace

float PowerupController::durationOf(size_t kind) const { return shopDuration(*powerupShopMenu, kind); }

void PowerupController::sceneStart() {
    findCollaborators();
    powerupShopMenu = scene().require("PowerupShopMenu").get<PowerupShopMenu>();
}

void PowerupController::onTriggerEnter(Collider2D& other) {
    if (!pickup::byPlayer(other)) return;
    audioManager->playSound("powerup");
    pickup::play(playerController->powerupPS);
    if (missionManager->powerupNoFlag) missionManager->powerupNoFlag = false;
    missionManager->doOneMission(35);  // collectpoweruponerun
    missionManager->doOneMission(6);   // collectpowerup
    if (!playerController->runningSG()) return;
    for (const Kind& k : kKinds) {
        if (object().tag != k.tag) continue;
        activate(*playerController, k.timeIndex, durationOf(k.timeIndex));
        missionManager->doOneMission(k.mission);
        object().hide();
        return;
    }
}

}  // namespace lm
