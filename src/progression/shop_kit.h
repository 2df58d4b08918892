#pragma once
// What the shop's screens share: showing and hiding, making controls usable, the wear controls'
// two labels, and the labels of buy controls.
#include <cmath>
#include <string>
#include <string_view>

#include "platform/scene.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "screens/screen_kit.h"

namespace lm {

struct ShopKit {
    static constexpr const char* kWorn = "Equip";
    static constexpr const char* kWearable = "Select";

    static void setShown(SceneObject* o, bool shown) { ScreenKit::setShown(o, shown); }
    static void setUsable(UiButton* b, bool usable) {
        if (b && b->interactable() != usable) b->setInteractable(usable);
    }
    static void setUsable(SceneObject* o, bool usable) {
        if (o) setUsable(o->get<UiButton>(), usable);
    }
    // The first text on the control or below it.
    static void setLabel(SceneObject* o, std::string_view text) {
        UiText* t = o ? o->getInChildren<UiText>() : nullptr;
        if (t && t->text() != text) t->setText(text);
    }
    // A wear control: the worn item's is unusable and reads "Equip", every other one "Select".
    static void setWearLabel(SceneObject* o, bool worn) {
        setUsable(o, !worn);
        setLabel(o, worn ? kWorn : kWearable);
    }
    // Two lists under two tabs: both lists hidden and both tabs usable, then the chosen list
    // shown and its tab unusable.
    static void switchTab(SceneObject* shownList, SceneObject* otherList, UiButton* shownTab, UiButton* otherTab) {
        setShown(shownList, false);
        setShown(otherList, false);
        setUsable(shownTab, true);
        setUsable(otherTab, true);
        setShown(shownList, true);
        setUsable(shownTab, false);
    }
    // "+20 Health", "+2.5 Energy"; nothing for no bonus.
    static std::string bonusText(float amount, std::string_view unit) {
        if (!(amount > 0)) return "No bonus";
        const float tenths = std::round(amount * 10);
        std::string n = std::to_string(int(tenths) / 10);
        if (int(tenths) % 10 != 0) n += "." + std::to_string(int(tenths) % 10);
        return "+" + n + " " + std::string(unit);
    }
    // Makes one control of a list unusable at half transparency, the others usable and opaque.
    template <class Buttons>
    static void choose(const Buttons& buttons, int chosen) {
        for (size_t k = 0; k < buttons.size(); ++k) {
            UiButton* b = buttons[k];
            if (!b) continue;
            const bool isChosen = int(k) == chosen;
            setUsable(b, !isChosen);
            if (auto* img = b->object().template get<UiImage>()) img->color = Color::transparent(isChosen ? 0.5f : 1.0f);
        }
    }
};

}  // namespace lm
