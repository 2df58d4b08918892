/*
 * Writes a lesson's texts and button picture into its widgets, and makes a hint pulse in size and
 * brightness. fill copies the scene data once and has to be called again if that data changes,
 * while the hint works out its look at each update from the size and alpha it had at scene start.
 */
#include "tutorial/tutorial_dialog.h"

#include <cmath>

#include "platform/art_library.h"
#include "platform/ui_rect.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

void TutorialDialog::fill() {
    if (titleText) titleText->setText(title);
    if (messageText) messageText->setText(message);
    if (keyText) keyText->setText(key);
    if (buttonPicture) {
        const ArtLibrary* art = scene().service<ArtLibrary>();
        buttonPicture->sprite = art ? art->find(buttonSprite) : -1;
        // Without its picture the image would draw a plain box.
        if (buttonPicture->sprite < 0) buttonPicture->object().hide();
    }
}

void TutorialDialog::fields(Fields& f) {
    f("title", title, Data);
    f("message", message, Data);
    f("buttonSprite", buttonSprite, Data);
    f("key", key, Data);
    f("titleText", titleText);
    f("messageText", messageText);
    f("buttonPicture", buttonPicture);
    f("keyText", keyText);
}

void TutorialHint::sceneStart() {
    image_ = object().get<UiImage>();
    rect_ = object().get<UiRect>();
    if (rect_) baseSize_ = rect_->size.x;
    if (image_) baseAlpha_ = image_->color.a;
    startedAt_ = scene().time().unscaledTime;
}

// Each time the hint comes up it starts at its brightest.
void TutorialHint::activeChanged(bool nowActive) {
    if (nowActive) startedAt_ = scene().time().unscaledTime;
}

void TutorialHint::update(float) {
    const double since = scene().time().unscaledTime - startedAt_;
    const float phase = float(std::fmod(since, double(periodSec)) / double(periodSec));
    // With the defaults, 0.225 s into a breath gives phase 0.25 and breath 0.5: the alpha is then
    // 0.725 of its base and the size 1.06 times its base.
    const float breath = 0.5f + 0.5f * std::cos(phase * 2 * 3.14159265f);  // 1 .. 0 .. 1
    if (image_) image_->color.a = baseAlpha_ * (minAlpha + (1 - minAlpha) * breath);
    if (rect_) {
        const float s = baseSize_ * (1 + growth * breath);
        rect_->size = {s, s};
    }
}

}  // namespace lm
