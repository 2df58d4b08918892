/*
 * Runs one set of steps for two lists of items, hats and masks, each described by a List of
 * pointers into this component's fields. sceneStart reads ownership and the worn item from the
 * store, and LateStart then wears them, which sets the player's maximum health and energy. Buying
 * pays through the score manager, stores the ownership flag and goes on into wear, which updates
 * the look, the player, the cards and the stored choice. Charms and parachutes bypass the lists:
 * their handlers apply a value straight from the scene data and store nothing.
 */
#include "progression/cloth_shop_menu.h"

#include <string>

#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "course/world_manager.h"
#include "platform/prefs_store.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_widgets.h"
#include "progression/mission_manager.h"
#include "progression/score_manager.h"
#include "progression/shop_kit.h"
#include "screens/audio_manager.h"

namespace lm {

namespace {
template <class T>
T* need(Scene& s, const char* name) {
    return s.require(name).get<T>();
}
SpriteRenderer* rendererOf(SceneObject* o) { return o ? o->get<SpriteRenderer>() : nullptr; }
template <class List>
bool inRange(const List& l, int i) {
    return i >= 0 && size_t(i) < l.size();
}
}  // namespace

// The List is built on each call and points at the fields, so writes through it change the
// component itself. The values must follow the order of List's members: many neighbours share a
// type, and swapping two of them would still compile.
ClothShopMenu::List ClothShopMenu::hats() {
    return {&hatCostsCoin, &hatCostsGem, &hatMps,     &hatFlags,   &hatSelected, &hatSprites,
            &hatBuyBtns,   &hatGemBtns,  &hatGrayBtns, &hatEquibBtns, &hatBonusTexts, "Energy", &hatObject, &hatRenderer_,
            &hatScroll,    &hatBtn,      keys::hatFlagsPrefix, keys::hatSelected, "hat"};
}

ClothShopMenu::List ClothShopMenu::masks() {
    return {&maskCostsCoin, &maskCostsGem, &maskHps,     &maskFlags,   &maskSelected, &maskSprites,
            &maskBuyBtns,   &maskGemBtns,  &maskGrayBtns, &maskEquibBtns, &maskBonusTexts, "Health", &maskObject, &maskRenderer_,
            &maskScroll,    &maskBtn,      keys::maskFlagsPrefix, keys::maskSelected, "mask"};
}

void ClothShopMenu::sceneStart() {
    Scene& s = scene();
    player_ = need<PlayerController>(s, "PlayerController");
    energy_ = need<EnergyManager>(s, "EnergyManager");
    health_ = need<HealthManager>(s, "HealthManager");
    audio_ = need<AudioManager>(s, "AudioManager");
    score_ = need<ScoreManager>(s, "ScoreManager");
    worlds_ = need<WorldManager>(s, "WorldManager");
    missions_ = need<MissionManager>(s, "MissionManager");
    hatRenderer_ = rendererOf(hatObject);
    maskRenderer_ = rendererOf(maskObject);
    charmRenderer_ = rendererOf(charmObject);
    parachuteRenderer_ = rendererOf(parachuteObject);

    // Entry 0 is in force from every scene start until WearParachute picks another, since the
    // choice is not stored.
    player_->parachuteForceSG(parachuteForces[0]);
    load(masks());
    load(hats());
    label(hats());
    label(masks());
    // Card 0 reads as worn for the moment; wear relabels the whole list once LateStart puts on the
    // loaded items.
    for (const List& l : {hats(), masks()})
        if (!l.equibBtns->empty()) ShopKit::setWearLabel((*l.equibBtns)[0], true);

    // Must be set before the routine reaches its wear calls, because wear reads it to stay silent.
    LateStartFlag = true;
    startRoutine("LateStart", LateStart());
}

// Ownership and the worn item from the store. A worn item that is out of the list or not owned
// (a store edited by hand) is taken as nothing worn.
void ClothShopMenu::load(const List& l) {
    // The number of wear controls sets how many items can be owned. A list without controls gets
    // no flags at all, and wear then refuses every number, 0 included.
    const size_t n = l.equibBtns->size();
    l.flags->assign(n, false);
    const PrefsStore* store = scene().service<PrefsStore>();
    // Starts at 1 because item 0 is owned whatever the store says. Without a store the other items
    // stay not owned.
    for (size_t k = 1; k < n && store; ++k)
        (*l.flags)[k] = saved::getFlag(*store, saved::composite(l.flagsPrefix, int(k)), false);
    if (n > 0) (*l.flags)[0] = true;
    const int chosen = store && n > 0 ? saved::getIndex(*store, l.selectedKey, int(n)) : 0;
    *l.selected = inRange(*l.flags, chosen) && (*l.flags)[size_t(chosen)] ? chosen : 0;
}

// The cost and bonus arrays have kItems entries, but the widget lists may be shorter, so each is
// checked on its own before it is indexed.
void ClothShopMenu::label(const List& l) {
    for (size_t k = 0; k < size_t(kItems); ++k) {
        if (k < l.buyBtns->size()) ShopKit::setLabel((*l.buyBtns)[k], std::to_string((*l.costsCoin)[k]));
        if (k < l.gemBtns->size()) ShopKit::setLabel((*l.gemBtns)[k], std::to_string((*l.costsGem)[k]));
        if (k < l.bonusTexts->size() && (*l.bonusTexts)[k])
            (*l.bonusTexts)[k]->setText(ShopKit::bonusText((*l.bonus)[k], l.bonusUnit));
    }
}

// The choices are read after the wait, so one made in the meantime is kept. Wearing also writes
// the choice back, which replaces a stored item that load turned down with 0.
Routine ClothShopMenu::LateStart() {
    co_await waitSeconds(0.1);
    WearMask(maskSelected);
    WearHat(hatSelected);
    LateStartFlag = false;
}

void ClothShopMenu::showTab(const List& shown, const List& other) {
    ShopKit::switchTab(*shown.scroll, *other.scroll, *shown.tab, *other.tab);
}

void ClothShopMenu::hatBtnClick() { showTab(hats(), masks()); }
void ClothShopMenu::maskBtnClick() { showTab(masks(), hats()); }

// Puts on an owned item and makes the cards, the player and the store agree with it. A number out
// of range or not owned changes nothing, so callers must set the ownership flag first. Number 0
// takes the item off: the worn object is hidden and every other card loses its worn label.
void ClothShopMenu::wear(const List& l, int number) {
    if (!inRange(*l.flags, number) || !(*l.flags)[size_t(number)]) return;
    if (!LateStartFlag) audio_->playSound(l.sound);
    ShopKit::setShown(*l.worn, number != 0);
    // An item without a sprite of its own leaves the previous sprite in place.
    if (*l.wornRenderer && inRange(*l.sprites, number)) (*l.wornRenderer)->sprite = (*l.sprites)[size_t(number)];
    const float bonus = inRange(*l.bonus, number) ? (*l.bonus)[size_t(number)] : 0;
    // The address of the bonus array tells the two lists apart: hats act on energy, masks on
    // health. The bonus is added to a base of 100 and not to the current maximum, so a change from
    // a bonus of 20 to one of 50 gives 150, not 170.
    if (l.bonus == &hatMps)
        player_->playerFullEnergy = 100 + bonus;
    else
        player_->playerFullHealth = 100 + bonus;
    // Comes after the maximum is written, so that the call sees the new value.
    player_->resetHealthEnergy();
    for (size_t k = 0; k < l.equibBtns->size(); ++k) ShopKit::setWearLabel((*l.equibBtns)[k], int(k) == number);
    // A purchase relies on this call to swap the price buttons of the new item for its wear
    // control, as buy does not touch the cards itself.
    unlock(l);
    *l.selected = number;
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setInt(l.selectedKey, number);
        store->flush();
    }
}

void ClothShopMenu::WearHat(int number) { wear(hats(), number); }
void ClothShopMenu::WearMask(int number) { wear(masks(), number); }

// Works in one direction only: cards of items not owned are left as they are, and nothing is
// covered again. Covers are lifted from item 3 on, so an entry in grayBtns for item 1 or 2 is left
// alone. An owned item loses its cover even if its world is still locked.
void ClothShopMenu::unlock(const List& l) {
    for (size_t k = 1; k < l.flags->size(); ++k) {
        if (!(*l.flags)[k]) continue;
        if (k < l.buyBtns->size()) ShopKit::setShown((*l.buyBtns)[k], false);
        if (k < l.gemBtns->size()) ShopKit::setShown((*l.gemBtns)[k], false);
        if (k >= size_t(kFirstWorldItem) && k < l.grayBtns->size()) ShopKit::setShown((*l.grayBtns)[k], false);
        if (k < l.equibBtns->size()) ShopKit::setShown((*l.equibBtns)[k], true);
    }
}

void ClothShopMenu::UnlockHats() { unlock(hats()); }
void ClothShopMenu::UnlockMasks() { unlock(masks()); }

// Item 0 cannot be bought. Payment comes first, so when it fails no flag is set and nothing is
// stored or worn; the score manager's handler for the currency in question is called instead.
void ClothShopMenu::buy(const List& l, int i, bool withGems) {
    if (i < 1 || !inRange(*l.flags, i)) return;
    const float price = float((withGems ? *l.costsGem : *l.costsCoin)[size_t(i)]);
    const bool paid = withGems ? score_->payGems(price) : score_->payCoins(price);
    if (!paid) {
        if (withGems)
            score_->BuyGemBtn();
        else
            score_->BuyCoinBtn();
        return;
    }
    (*l.flags)[size_t(i)] = true;
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        saved::setFlag(*store, saved::composite(l.flagsPrefix, i), true);
        store->flush();
    }
    // The flag set above lets the item pass wear's ownership test, so a purchase is worn at once
    // and stored as the choice.
    wear(l, i);
}

void ClothShopMenu::BuyHatWithCoin(int i) { buy(hats(), i, false); }
void ClothShopMenu::BuyHatWithGem(int i) { buy(hats(), i, true); }
void ClothShopMenu::BuyMaskWithCoin(int i) { buy(masks(), i, false); }
void ClothShopMenu::BuyMaskWithGem(int i) { buy(masks(), i, true); }

// A cover names its world by number in its tag, so with worldFlags[2] set the covers tagged "2"
// are hidden. Only covers change here; ownership and the price buttons stay as they are.
void ClothShopMenu::UnlockWorldsClothes() {
    for (int w = 0; w < WorldManager::kWorlds; ++w) {
        if (!worlds_->worldFlags[size_t(w)]) continue;
        const std::string tag = std::to_string(w);
        for (size_t k = kFirstWorldItem; k < hatGrayBtns.size(); ++k) {
            if (hatGrayBtns[k] && hatGrayBtns[k]->tag == tag) ShopKit::setShown(hatGrayBtns[k], false);
            if (k < maskGrayBtns.size() && maskGrayBtns[k] && maskGrayBtns[k]->tag == tag)
                ShopKit::setShown(maskGrayBtns[k], false);
        }
    }
}

// All charms share one object, so it shows the look of the last one worn.
void ClothShopMenu::showCharm(const std::vector<SpriteId>& sprites, int i, bool shown) {
    ShopKit::setShown(charmObject, shown);
    if (charmRenderer_ && inRange(sprites, i)) charmRenderer_->sprite = sprites[size_t(i)];
}

// Entry 0 is a real charm here and in WearMpCharm, so the charm object is shown for every valid
// index.
void ClothShopMenu::WearHpCharm(int i) {
    if (!inRange(charmRegHps, i)) return;
    showCharm(charmHpSprites, i, true);
    health_->charmHpReg = charmRegHps[size_t(i)];
}

void ClothShopMenu::WearMpCharm(int i) {
    if (!inRange(charmRegMps, i)) return;
    showCharm(charmMpSprites, i, true);
    energy_->charmMpReg = charmRegMps[size_t(i)];
}

// Entry 0 hides the charm object, and its value is written to both regenerations, replacing
// whatever an earlier charm had set.
void ClothShopMenu::WearBothCharm(int i) {
    if (!inRange(charmRegBoths, i)) return;
    showCharm(charmBothSprites, i, i != 0);
    health_->charmHpReg = energy_->charmMpReg = charmRegBoths[size_t(i)];
}

// The force is applied even when there is no renderer or no sprite for the index.
void ClothShopMenu::WearParachute(int i) {
    if (!inRange(parachuteForces, i)) return;
    if (parachuteRenderer_ && inRange(parachuteSprites, i)) parachuteRenderer_->sprite = parachuteSprites[size_t(i)];
    player_->parachuteForceSG(parachuteForces[size_t(i)]);
}

// The arrays marked Data are the costs, bonuses, regenerations and forces of the scene data. The
// managers and renderers are not listed, as sceneStart looks them up.
void ClothShopMenu::fields(Fields& f) {
    f("hatCostsCoin", hatCostsCoin, Data);
    f("hatCostsGem", hatCostsGem, Data);
    f("maskCostsCoin", maskCostsCoin, Data);
    f("maskCostsGem", maskCostsGem, Data);
    f("hatMps", hatMps, Data);
    f("maskHps", maskHps, Data);
    f("charmRegHps", charmRegHps, Data);
    f("charmRegMps", charmRegMps, Data);
    f("charmRegBoths", charmRegBoths, Data);
    f("parachuteForces", parachuteForces, Data);
    f("hatFlags", hatFlags);
    f("maskFlags", maskFlags);
    f("hatSelected", hatSelected);
    f("maskSelected", maskSelected);
    f("LateStartFlag", LateStartFlag);
    f("hatSprites", hatSprites);
    f("maskSprites", maskSprites);
    f("charmHpSprites", charmHpSprites);
    f("charmMpSprites", charmMpSprites);
    f("charmBothSprites", charmBothSprites);
    f("parachuteSprites", parachuteSprites);
    f("hatBuyBtns", hatBuyBtns);
    f("hatGemBtns", hatGemBtns);
    f("hatGrayBtns", hatGrayBtns);
    f("hatEquibBtns", hatEquibBtns);
    f("maskBuyBtns", maskBuyBtns);
    f("maskGemBtns", maskGemBtns);
    f("maskGrayBtns", maskGrayBtns);
    f("maskEquibBtns", maskEquibBtns);
    f("clothShopUI", clothShopUI);
    f("hatObject", hatObject);
    f("maskObject", maskObject);
    f("charmObject", charmObject);
    f("parachuteObject", parachuteObject);
    f("hatScroll", hatScroll);
    f("maskScroll", maskScroll);
    f("charmScroll", charmScroll);
    f("parachuteScroll", parachuteScroll);
    f("hatBtn", hatBtn);
    f("maskBtn", maskBtn);
    f("hatBonusTexts", hatBonusTexts);
    f("maskBonusTexts", maskBonusTexts);
}

}  // namespace lm
