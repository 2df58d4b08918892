#pragma once
// The clothing screen of the shop: hats and masks bought for coins or gems and worn, and the
// free charms and parachutes. What is worn changes play: a mask raises the maximum health, a hat
// the maximum energy, a charm adds regeneration to the bars, and the parachute sets how slowly
// the character sinks under it. Items 3 and on stay covered until the world named by their cover's
// tag is unlocked.
#include <array>
#include <vector>

#include "platform/renderable.h"
#include "platform/scene.h"

namespace lm {

class AudioManager;
class EnergyManager;
class HealthManager;
class MissionManager;
class PlayerController;
class ScoreManager;
class SpriteRenderer;
class UiButton;
class UiText;
class WorldManager;

class ClothShopMenu : public Component {
public:
    // Items of each list; item 0 is "nothing worn" and always owned. Hats and masks have the same
    // number, so the world unlock walks both with one index.
    static constexpr int kItems = 6;
    // Items from this one on are covered until their world is unlocked.
    static constexpr int kFirstWorldItem = 3;
    static constexpr int kHpCharms = 2, kMpCharms = 2, kBothCharms = 2, kParachutes = 3;

    // ---- scene data
    std::array<int, kItems> hatCostsCoin{}, hatCostsGem{}, maskCostsCoin{}, maskCostsGem{};
    std::array<float, kItems> hatMps{}, maskHps{};
    std::array<float, kHpCharms> charmRegHps{};
    std::array<float, kMpCharms> charmRegMps{};
    // Entry 0 is "no charm".
    std::array<float, kBothCharms> charmRegBoths{};
    std::array<float, kParachutes> parachuteForces{};

    // ---- looks (wired by scene assembly)
    std::vector<SpriteId> hatSprites, maskSprites;
    std::vector<SpriteId> charmHpSprites, charmMpSprites, charmBothSprites, parachuteSprites;

    // ---- widgets (wired by scene assembly), one entry per item
    std::vector<SceneObject*> hatBuyBtns, hatGemBtns, hatGrayBtns, hatEquibBtns;
    std::vector<SceneObject*> maskBuyBtns, maskGemBtns, maskGrayBtns, maskEquibBtns;
    SceneObject* clothShopUI = nullptr;
    SceneObject* hatObject = nullptr;
    SceneObject* maskObject = nullptr;
    SceneObject* charmObject = nullptr;
    SceneObject* parachuteObject = nullptr;
    SceneObject* hatScroll = nullptr;
    SceneObject* maskScroll = nullptr;
    SceneObject* charmScroll = nullptr;
    SceneObject* parachuteScroll = nullptr;
    UiButton* hatBtn = nullptr;
    UiButton* maskBtn = nullptr;
    // Per item, the line on its card that tells what it adds.
    std::vector<UiText*> hatBonusTexts, maskBonusTexts;

    // ---- state
    std::vector<bool> hatFlags, maskFlags;
    int hatSelected = 0;
    int maskSelected = 0;
    // Set while the saved clothing is put on after scene start, so that wearing makes no sound.
    bool LateStartFlag = false;

    // ---- button handlers
    void hatBtnClick();
    void maskBtnClick();
    void BuyHatWithCoin(int i);
    void BuyHatWithGem(int i);
    void BuyMaskWithCoin(int i);
    void BuyMaskWithGem(int i);
    void WearHat(int number);
    void WearMask(int number);
    void WearHpCharm(int i);
    void WearMpCharm(int i);
    void WearBothCharm(int i);
    void WearParachute(int i);

    // Brings the controls in line with ownership.
    void UnlockHats();
    void UnlockMasks();
    // Lifts the cover of every item whose world is unlocked (WorldManager calls this once the
    // world unlocks are settled).
    void UnlockWorldsClothes();

    Routine LateStart();

    void sceneStart() override;
    const char* typeName() const override { return "ClothShopMenu"; }
    void fields(Fields& f) override;

private:
    // One list's fields, so hats and masks share every step.
    struct List {
        std::array<int, kItems>* costsCoin;
        std::array<int, kItems>* costsGem;
        std::array<float, kItems>* bonus;
        std::vector<bool>* flags;
        int* selected;
        std::vector<SpriteId>* sprites;
        std::vector<SceneObject*>* buyBtns;
        std::vector<SceneObject*>* gemBtns;
        std::vector<SceneObject*>* grayBtns;
        std::vector<SceneObject*>* equibBtns;
        std::vector<UiText*>* bonusTexts;
        const char* bonusUnit;
        SceneObject** worn;
        SpriteRenderer** wornRenderer;
        SceneObject** scroll;
        UiButton** tab;
        const char* flagsPrefix;
        const char* selectedKey;
        const char* sound;
    };
    List hats();
    List masks();
    void load(const List& l);
    // The prices and bonuses of the scene data on the cards.
    void label(const List& l);
    void showTab(const List& shown, const List& other);
    void buy(const List& l, int i, bool withGems);
    void wear(const List& l, int number);
    void unlock(const List& l);
    void showCharm(const std::vector<SpriteId>& sprites, int i, bool shown);

    PlayerController* player_ = nullptr;
    HealthManager* health_ = nullptr;
    EnergyManager* energy_ = nullptr;
    AudioManager* audio_ = nullptr;
    ScoreManager* score_ = nullptr;
    WorldManager* worlds_ = nullptr;
    MissionManager* missions_ = nullptr;
    SpriteRenderer* hatRenderer_ = nullptr;
    SpriteRenderer* maskRenderer_ = nullptr;
    SpriteRenderer* charmRenderer_ = nullptr;
    SpriteRenderer* parachuteRenderer_ = nullptr;
};

}  // namespace lm
