#pragma once
// The shop screen: three tabs (clothing, powerups, exchange) and two arrows that scroll the item
// list in view sideways while they are held.
#include <vector>

#include "platform/scene.h"

namespace lm {

class AudioManager;
class ClothShopMenu;
class MainMenu;
class MissionManager;
class PowerupShopMenu;
class UiButton;
class UiScrollView;
class VIPShopMenu;

class ShopMenu : public Component {
public:
    // Lists at these places of `scrollRects` never show the arrows (they fit as they are).
    static constexpr size_t kNoArrowLists[2] = {4, 5};
    // How far a held arrow moves a list per frame, in shares of its whole travel.
    static constexpr float kScrollStep = 0.01f;

    // ---- wired by scene assembly
    SceneObject* shopUI = nullptr;
    UiButton* clothesBtn = nullptr;
    UiButton* powerupBtn = nullptr;
    UiButton* vipBtn = nullptr;
    UiButton* rightScrollBtn = nullptr;
    UiButton* leftScrollBtn = nullptr;
    std::vector<UiScrollView*> scrollRects;

    // ---- state
    bool scrollRightFlag = false;
    bool scrollLeftFlag = false;

    // ---- button handlers
    void clothesBtnClick();
    void powerupBtnClick();
    void vipBtnClick();
    void deactiveUI();
    void exitBtn();
    void scrollRightDown() { scrollRightFlag = true; }
    void scrollRightUp() { scrollRightFlag = false; }
    void scrollLeftDown() { scrollLeftFlag = true; }
    void scrollLeftUp() { scrollLeftFlag = false; }

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "ShopMenu"; }
    void fields(Fields& f) override;

private:
    // A finger going down on an arrow holds it; lifting it lets go.
    void followFinger(UiButton* arrow, bool& held, void (ShopMenu::*down)(), void (ShopMenu::*up)());
    void scrollLists();
    void placeArrows();

    AudioManager* audio_ = nullptr;
    MainMenu* mainMenu_ = nullptr;
    MissionManager* missions_ = nullptr;
    ClothShopMenu* cloth_ = nullptr;
    PowerupShopMenu* powerups_ = nullptr;
    VIPShopMenu* vip_ = nullptr;
    bool rightHeld_ = false, leftHeld_ = false;
};

}  // namespace lm
