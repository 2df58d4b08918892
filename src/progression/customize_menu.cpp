/*
 * Dresses the character in the chosen skin, hair and eyes, and sells the lock over the VIP colours
 * for gems. Scene start gathers the sprite sets into lists that a number can index, reads the
 * saved choices, and leaves it to a short routine to put them on. That routine and the choice
 * controls share the same three change methods: these check the number, swap the sprites, then
 * move the mark and save. The lists therefore have to be filled before a choice is loaded or worn.
 */
#include "progression/customize_menu.h"

#include "core/saved_keys.h"
#include "platform/prefs_store.h"
#include "platform/sprite_renderer.h"
#include "platform/sprite_swap.h"
#include "platform/ui_text.h"
#include "progression/mission_manager.h"
#include "progression/score_manager.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"
#include "screens/screen_kit.h"

namespace lm {

namespace {
constexpr auto setShown = ScreenKit::setShown;

// A saved choice outside the choices on offer (an edited store, or a list that became shorter)
// loads as the default, and the store reports it.
int savedChoice(const PrefsStore* store, const char* key, size_t choices) {
    // With no store there is nothing to read, so the first choice, index 0, is taken.
    return store ? saved::getIndex(*store, key, int(choices)) : 0;
}
}  // namespace

void CustomizeMenu::sceneStart() {
    Scene& s = scene();
    audioManager = s.require("AudioManager").get<AudioManager>();
    mainMenu = s.require("MainMenu").get<MainMenu>();
    missionManager = s.require("MissionManager").get<MissionManager>();
    scoreManager = s.require("ScoreManager").get<ScoreManager>();
    // The face's sprite swap ("Eyes"), which the animations pick the shown face from.
    eyesSwap = eyesSprite ? eyesSprite->object().get<SpriteSwap>() : nullptr;

    // Emptied first, so that a second scene start does not append another six sets and widen the
    // range that wearSet accepts.
    skinListSprites.clear();
    hairListSprites.clear();
    for (int k = 0; k < kSets; ++k) {
        // The tables hold pointers to members, so this copies list k of this very object. A later
        // change to skin0Sprites or its siblings does not reach the copies.
        skinListSprites.push_back(this->*kSkinSets[k]);
        hairListSprites.push_back(this->*kHairSets[k]);
    }

    const PrefsStore* store = s.service<PrefsStore>();
    VIPColorsFlag = store ? saved::getFlag(*store, keys::vipColorsFlag, false) : false;
    if (VIPColorsFlag) setShown(VIPcolors, false);
    // The list sizes are the bounds of the saved numbers, so this has to follow the loop that
    // fills them.
    skinSelected = savedChoice(store, keys::skinSelected, skinListSprites.size());
    hairSelected = savedChoice(store, keys::hairSelected, hairListSprites.size());
    eyesSelected = savedChoice(store, keys::eyesSelected, eyesListSprite.size());
    if (VIPpriceText) VIPpriceText->setText(std::to_string(VIPprice));
    startRoutine("LateStart", LateStart());
}

Routine CustomizeMenu::LateStart() {
    co_await waitSeconds(0.1);
    // Going through the change methods also sets the marks and writes the numbers back, so a skin
    // or hair choice that loaded as the default is from here on saved as 0.
    changeSkin(skinSelected);
    changeHair(hairSelected);
    changeEyes(eyesSelected);
}

void CustomizeMenu::update(float) {
    ScreenKit::backKeyExitsLater(*this, customizeUI, *audioManager, "exitBtn", [this] { exitBtn(); });
}

// Pairs renderer j with sprite j of set k and stops at the shorter list: with three renderers and
// a set of two, the third keeps its sprite. An empty set still counts as worn, since the result
// tells only whether k exists.
bool CustomizeMenu::wearSet(const std::vector<SpriteRenderer*>& renderers,
                            const std::vector<std::vector<SpriteId>>& sets, int k) {
    if (k < 0 || size_t(k) >= sets.size()) return false;
    const std::vector<SpriteId>& set = sets[size_t(k)];
    for (size_t j = 0; j < renderers.size() && j < set.size(); ++j)
        if (renderers[j]) renderers[j]->sprite = set[j];
    return true;
}

// The number is not checked here; callers do that first. selected refers to the caller's own
// field, so one method serves skin, hair and eyes. At most one mark stays shown, the one at place
// k.
void CustomizeMenu::chosen(const std::vector<SceneObject*>& marks, const char* key, int& selected, int k) {
    selected = k;
    for (size_t i = 0; i < marks.size(); ++i) setShown(marks[i], int(i) == k);
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setInt(key, k);
        store->flush();
    }
}

void CustomizeMenu::changeSkin(int skinNumber) {
    // The mark and the store are reached only after the set was found, so a bad number leaves the
    // old choice whole.
    if (wearSet(skinSprites, skinListSprites, skinNumber)) chosen(skinMarks, keys::skinSelected, skinSelected, skinNumber);
}

void CustomizeMenu::changeHair(int hairNumber) {
    if (wearSet(hairSprites, hairListSprites, hairNumber)) chosen(hairMarks, keys::hairSelected, hairSelected, hairNumber);
}

void CustomizeMenu::changeEyes(int eyesNumber) {
    // Eyes need no wearSet: a choice is a single sprite for a single renderer, so the range is
    // checked here instead.
    if (eyesNumber < 0 || size_t(eyesNumber) >= eyesListSprite.size()) return;
    const SpriteId face = eyesListSprite[size_t(eyesNumber)];
    if (eyesSprite) eyesSprite->sprite = face;
    // The face the animations come back to after showing another one (the knocked-out face).
    if (eyesSwap && !eyesSwap->sprites.empty()) eyesSwap->sprites[0] = face;
    chosen(eyesMarks, keys::eyesSelected, eyesSelected, eyesNumber);
}

void CustomizeMenu::BuyVIPColors() {
    // Without this return a second press would take the price again.
    if (VIPColorsFlag) return;
    const float gems = scoreManager->totalGemCountSG();
    // Exactly the price is enough: at a price of 50, 50 gems leave 0 and 49 open the gem shop with
    // nothing changed.
    if (gems < float(VIPprice)) {
        scoreManager->BuyGemBtn();
        return;
    }
    scoreManager->totalGemCountSG(gems - float(VIPprice));
    PrefsStore* store = scene().service<PrefsStore>();
    if (store) store->setFloat(keys::totalGemCount, scoreManager->totalGemCountSG());
    setShown(VIPcolors, false);
    VIPColorsFlag = true;
    // The lowered balance and the unlock flag are both written before this one flush, so they are
    // committed together.
    if (store) {
        saved::setFlag(*store, keys::vipColorsFlag, true);
        store->flush();
    }
}

void CustomizeMenu::exitBtn() {
    setShown(customizeUI, false);
    cancelInvoke("hideNotEnoughGems");
    ScreenKit::showMainScreen(*mainMenu, *missionManager);
}

void CustomizeMenu::fields(Fields& f) {
    f("customizeUI", customizeUI);
    f("skinSprites", skinSprites);
    f("hairSprites", hairSprites);
    f("eyesSprite", eyesSprite);
    f("skin0Sprites", skin0Sprites);
    f("skin1Sprites", skin1Sprites);
    f("skin2Sprites", skin2Sprites);
    f("skin3Sprites", skin3Sprites);
    f("skin4Sprites", skin4Sprites);
    f("skin5Sprites", skin5Sprites);
    f("hair0Sprites", hair0Sprites);
    f("hair1Sprites", hair1Sprites);
    f("hair2Sprites", hair2Sprites);
    f("hair3Sprites", hair3Sprites);
    f("hair4Sprites", hair4Sprites);
    f("hair5Sprites", hair5Sprites);
    f("eyesListSprite", eyesListSprite);
    f("VIPcolors", VIPcolors);
    f("VIPprice", VIPprice, Data);
    f("skinSelected", skinSelected);
    f("hairSelected", hairSelected);
    f("eyesSelected", eyesSelected);
    f("VIPColorsFlag", VIPColorsFlag);
    f("VIPpriceText", VIPpriceText);
}

}  // namespace lm
