#pragma once
// The potions of a run: two buttons on the run screen, one drinking the chosen health potion and
// one the chosen energy potion. They are offered only while a hazard drains the bar they help.
#include <array>

#include "platform/scene.h"

namespace lm {

class EnergyManager;
class HealthManager;
class PlayerController;
class UiButton;
class UiText;

class PotionManager : public Component {
public:
    static constexpr int kKinds = 3;  // of health potions, and of energy potions

    // ---- scene data: per kind, how many are held at launch and how much one restores
    std::array<int, kKinds> hpPotionNumbers{}, mpPotionNumbers{};
    std::array<int, kKinds> hpPotionQuantitys{}, mpPotionQuantitys{};

    // ---- state
    int hpPotionSelected = 0;
    int mpPotionSelected = 0;

    // ---- wired by scene assembly
    UiButton* hpPotionBtn = nullptr;
    UiButton* mpPotionBtn = nullptr;
    UiText* hpNumberTxt = nullptr;
    UiText* mpNumberTxt = nullptr;

    void useHpPotion();
    void useMpPotion();

    // How many potions of the chosen kind are held (0 for a kind the lists do not have).
    int hpHeld() const;
    int mpHeld() const;

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "PotionManager"; }
    void fields(Fields& f) override;

private:
    HealthManager* health_ = nullptr;
    EnergyManager* energy_ = nullptr;
    PlayerController* player_ = nullptr;
    int shownHp_ = -1, shownMp_ = -1;
};

}  // namespace lm
