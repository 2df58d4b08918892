#pragma once
// The looks one sprite part can take ("Eyes": the chosen face, then the knocked-out face).
//
// Entry 0 is the part's normal look. Whoever changes that look (customisation) writes entry 0 as
// well as the renderer's sprite, so when an animation that showed another look ends, the
// animator gives the part entry 0 back and the choice made meanwhile is kept.
#include <vector>

#include "platform/renderable.h"

namespace lm {

class SpriteSwap : public Component {
public:
    std::vector<SpriteId> sprites;

    // The normal look; -1 when the list is empty.
    SpriteId normal() const { return sprites.empty() ? SpriteId(-1) : sprites.front(); }
};

}  // namespace lm
