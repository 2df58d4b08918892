#pragma once
// The customisation screen: the character's skin, hair and eyes, chosen from six skins, six
// hairs and the eye choices, saved at once and put on the character at every launch. Two of the
// skins and two of the hairs are the VIP colours, covered by a lock that the player removes once,
// for good, with gems. Looks only: nothing here changes play.
#include <string>
#include <vector>

#include "platform/renderable.h"
#include "platform/scene.h"

namespace lm {

class AudioManager;
class MainMenu;
class MissionManager;
class ScoreManager;
class SpriteRenderer;
class SpriteSwap;
class UiText;

class CustomizeMenu : public Component {
public:
    static constexpr int kSets = 6;

    // ---- scene data
    SceneObject* customizeUI = nullptr;
    // The character parts that show skin (body and arms) and hair, and the face.
    std::vector<SpriteRenderer*> skinSprites, hairSprites;
    SpriteRenderer* eyesSprite = nullptr;
    // Set k holds one sprite per entry of skinSprites (hairSprites).
    std::vector<SpriteId> skin0Sprites, skin1Sprites, skin2Sprites, skin3Sprites, skin4Sprites, skin5Sprites;
    std::vector<SpriteId> hair0Sprites, hair1Sprites, hair2Sprites, hair3Sprites, hair4Sprites, hair5Sprites;
    std::vector<SpriteId> eyesListSprite;
    // The six set lists above, in set order.
    using SpriteList = std::vector<SpriteId> CustomizeMenu::*;
    static constexpr SpriteList kSkinSets[kSets] = {&CustomizeMenu::skin0Sprites, &CustomizeMenu::skin1Sprites,
                                                    &CustomizeMenu::skin2Sprites, &CustomizeMenu::skin3Sprites,
                                                    &CustomizeMenu::skin4Sprites, &CustomizeMenu::skin5Sprites};
    static constexpr SpriteList kHairSets[kSets] = {&CustomizeMenu::hair0Sprites, &CustomizeMenu::hair1Sprites,
                                                    &CustomizeMenu::hair2Sprites, &CustomizeMenu::hair3Sprites,
                                                    &CustomizeMenu::hair4Sprites, &CustomizeMenu::hair5Sprites};
    // The lock over the VIP colour choices, and its gem price.
    SceneObject* VIPcolors = nullptr;
    int VIPprice = 0;
    UiText* VIPpriceText = nullptr;  // the price on the lock's control, from VIPprice
    // The mark on each choice control that shows what is chosen, in choice order.
    std::vector<SceneObject*> skinMarks, hairMarks, eyesMarks;

    // ---- state
    std::vector<std::vector<SpriteId>> skinListSprites, hairListSprites;  // built at scene start
    int skinSelected = 0, hairSelected = 0, eyesSelected = 0;
    bool VIPColorsFlag = false;

    // ---- collaborators
    AudioManager* audioManager = nullptr;
    MainMenu* mainMenu = nullptr;
    MissionManager* missionManager = nullptr;
    ScoreManager* scoreManager = nullptr;
    SpriteSwap* eyesSwap = nullptr;

    // The choice controls. A number outside the sets is ignored.
    void changeSkin(int skinNumber);
    void changeHair(int hairNumber);
    void changeEyes(int eyesNumber);
    // The control on the lock: unlocks the VIP colours for VIPprice gems; with too few it opens
    // the exchange shop.
    void BuyVIPColors();
    void exitBtn();

    Routine LateStart();

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "CustomizeMenu"; }
    void fields(Fields& f) override;

private:
    // Puts set k on the renderers, marks its control and saves the choice; false (nothing
    // changed) for a set that does not exist.
    bool wearSet(const std::vector<SpriteRenderer*>& renderers, const std::vector<std::vector<SpriteId>>& sets,
                 int k);
    void chosen(const std::vector<SceneObject*>& marks, const char* key, int& selected, int k);
};

}  // namespace lm
