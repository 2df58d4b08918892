/*
 * Offers each potion button by polling the hazard drains and the stock every frame, and turns a
 * press into a heal. Both the buttons and the use handlers read the stock through hpHeld and
 * mpHeld, so they agree on what counts as empty. The stock arrays and the selected kinds are
 * public and the shop writes them too, which is why update compares the counts each frame instead
 * of waiting to be told. sceneStart has to run first, as it finds the managers that update and the
 * handlers call.
 */
#include "progression/potion_manager.h"

#include <string>

#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/player_controller.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

namespace {
bool kindOk(int i) { return i >= 0 && i < PotionManager::kKinds; }

// Usable and opaque while offered, otherwise unusable at half transparency; written only on change.
void offer(UiButton* b, bool offered) {
    if (!b) return;
    if (b->interactable() != offered) b->setInteractable(offered);
    if (auto* img = b->object().get<UiImage>()) {
        const float alpha = offered ? 1.0f : 0.5f;
        if (img->color.a != alpha) img->color = Color::transparent(alpha);
    }
}

// `shown` remembers the last number written, so the text is rebuilt only on a change. It starts at
// -1, so even a count of 0 is written on the first pass.
void showCount(UiText* t, int n, int& shown) {
    if (!t || n == shown) return;
    shown = n;
    t->setText(std::to_string(n));
}
}  // namespace

void PotionManager::sceneStart() {
    Scene& s = scene();
    health_ = s.require("HealthManager").get<HealthManager>();
    energy_ = s.require("EnergyManager").get<EnergyManager>();
    player_ = s.require("PlayerController").get<PlayerController>();
}

int PotionManager::hpHeld() const { return kindOk(hpPotionSelected) ? hpPotionNumbers[size_t(hpPotionSelected)] : 0; }
int PotionManager::mpHeld() const { return kindOk(mpPotionSelected) ? mpPotionNumbers[size_t(mpPotionSelected)] : 0; }

void PotionManager::update(float) {
    // Either of two hazards can drain health, so one of them is enough; energy has a single drain
    // to test.
    const bool hpDrain = health_->rockEffectHpSG() > 0 || health_->spikeEffectHpSG() > 0;
    offer(hpPotionBtn, hpDrain && hpHeld() > 0);
    offer(mpPotionBtn, energy_->rockEffectMpSG() > 0 && mpHeld() > 0);
    showCount(hpNumberTxt, hpHeld(), shownHp_);
    showCount(mpNumberTxt, mpHeld(), shownMp_);
}

void PotionManager::useHpPotion() {
    // hpHeld is also 0 for a selected kind out of range, so this one test covers an empty stock
    // and keeps both indexes below within their arrays.
    if (hpHeld() <= 0) return;
    hpPotionNumbers[size_t(hpPotionSelected)] -= 1;
    player_->medHealth(float(hpPotionQuantitys[size_t(hpPotionSelected)]));
}

void PotionManager::useMpPotion() {
    if (mpHeld() <= 0) return;
    mpPotionNumbers[size_t(mpPotionSelected)] -= 1;
    player_->medEnergy(float(mpPotionQuantitys[size_t(mpPotionSelected)]));
}

void PotionManager::fields(Fields& f) {
    f("hpPotionNumbers", hpPotionNumbers, Data);
    f("mpPotionNumbers", mpPotionNumbers, Data);
    f("hpPotionQuantitys", hpPotionQuantitys, Data);
    f("mpPotionQuantitys", mpPotionQuantitys, Data);
    f("hpPotionSelected", hpPotionSelected);
    f("mpPotionSelected", mpPotionSelected);
    f("hpPotionBtn", hpPotionBtn);
    f("mpPotionBtn", mpPotionBtn);
    f("hpNumberTxt", hpNumberTxt);
    f("mpNumberTxt", mpNumberTxt);
}

}  // namespace lm
