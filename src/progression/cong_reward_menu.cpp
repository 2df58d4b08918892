/*
 * Shows a panel with one line of text and closes it through exitBtn, which update also hands to
 * the back key helper.
 */
#include "progression/cong_reward_menu.h"

#include "platform/ui_text.h"
#include "screens/audio_manager.h"
#include "screens/screen_kit.h"

namespace lm {

void CongRewardMenu::sceneStart() { audioManager = scene().require("AudioManager").get<AudioManager>(); }

void CongRewardMenu::update(float) {
    ScreenKit::backKeyExitsLater(*this, congRewardUI, *audioManager, "exitBtn", [this] { exitBtn(); });
}

// The text is set before the panel is shown, and only when it differs. Without a text widget the
// panel still opens.
void CongRewardMenu::show(std::string_view line) {
    if (congRewardText && congRewardText->text() != line) congRewardText->setText(line);
    ScreenKit::setShown(congRewardUI, true);
}

void CongRewardMenu::exitBtn() { ScreenKit::setShown(congRewardUI, false); }

void CongRewardMenu::fields(Fields& f) {
    f("congRewardUI", congRewardUI);
    f("congRewardText", congRewardText);
}

}  // namespace lm
