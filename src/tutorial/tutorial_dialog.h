#pragma once
// What a tutorial dialog says and shows: its title, its message, and the action to take: the
// on-screen button's picture and the keyboard key that does the same. The texts are scene data;
// the widgets are made by scene assembly and filled in by the tutorial's menu at scene start.
#include <string>

#include "platform/scene.h"

namespace lm {

class UiImage;
class UiText;

class TutorialDialog : public Component {
public:
    // ---- scene data
    std::string title;
    std::string message;
    std::string buttonSprite;  // the action button's picture ("hud/btn_jump_one"); empty: none
    std::string key;           // the key's name on its cap ("C"); empty: none

    // ---- widgets (wired by scene assembly)
    UiText* titleText = nullptr;
    UiText* messageText = nullptr;
    UiImage* buttonPicture = nullptr;
    UiText* keyText = nullptr;

    // Writes the texts and the picture into the widgets (once the scene data is in).
    void fill();

    const char* typeName() const override { return "TutorialDialog"; }
    void fields(Fields& f) override;
};

// A hint's glow: it breathes in size and strength on unscaled time, so it keeps breathing while
// the course stands frozen waiting for its button.
class TutorialHint : public Component {
public:
    float periodSec = 0.9f;
    float minAlpha = 0.45f;
    float growth = 0.12f;  // how much bigger it gets at the top of a breath

    void sceneStart() override;
    void update(float dt) override;
    void activeChanged(bool nowActive) override;

private:
    UiImage* image_ = nullptr;
    class UiRect* rect_ = nullptr;
    float baseSize_ = 0;
    float baseAlpha_ = 1;
    double startedAt_ = 0;
};

}  // namespace lm
