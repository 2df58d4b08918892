#pragma once
// A picture of the character on a screen of the interface: one image per part of the character,
// laid out in its rest pose, that shows whatever sprite that part shows in the world (the chosen
// skin, hair and eyes, the clothing worn) and hides with it. It follows the character while its
// screen is up.
#include <vector>

#include "platform/scene.h"

namespace lm {

class SpriteRenderer;
class UiImage;

class CharacterPreview : public Component {
public:
    struct Part {
        const SpriteRenderer* source = nullptr;
        UiImage* image = nullptr;
    };
    // In drawing order, back to front.
    std::vector<Part> parts;
    // Reference pixels per world unit of the character.
    float pixelsPerUnit = 230;

    // Brings every image in step with its part; only what changed is touched.
    void refresh();

    void sceneStart() override { refresh(); }
    void update(float) override { refresh(); }
    const char* typeName() const override { return "CharacterPreview"; }
    void fields(Fields&) override {}
};

}  // namespace lm
