#pragma once
// The character's look: part objects with sprite renderers under the "PlayerAnimator" object, at
// the offsets and sorting orders of the art guide (docs/art.md, "The character"), in the rest pose the
// animator (assets/anim/player.json) moves them from.
//
//   PlayerAnimator          its own renderer is the ghost look: no sprite until a ghost state
//   |                       shows one (the run code blinks and fades this renderer during a ghost)
//   +- Parachute            hidden; shown while the parachute is open
//   +- LegBack, LegFront    hip joints at the sprites' centres
//   +- Body                 the body centre; everything that moves with the body hangs under it
//      +- ArmBack, ArmFront shoulder joints at the sprites' centres
//      +- Eyes              the face, with a SpriteSwap: entry 0 the chosen face, entry 1 the
//      |                    knocked-out face
//      +- mask, hat         clothing; named "mask" and "hat" so hit tints can leave clothing alone
//      +- Hair
//      +- Charm             hidden and without a sprite until a charm is worn
#include "platform/scene.h"

namespace lm {

class ArtLibrary;
class SpriteRenderer;
class SpriteSwap;

namespace rig {
inline constexpr const char* kParachute = "Parachute";
inline constexpr const char* kLegBack = "LegBack";
inline constexpr const char* kLegFront = "LegFront";
inline constexpr const char* kBody = "Body";
inline constexpr const char* kArmBack = "ArmBack";
inline constexpr const char* kArmFront = "ArmFront";
inline constexpr const char* kEyes = "Eyes";
inline constexpr const char* kMask = "mask";
inline constexpr const char* kHair = "Hair";
inline constexpr const char* kHat = "hat";
inline constexpr const char* kCharm = "Charm";
}  // namespace rig

struct CharacterRig {
    SpriteRenderer* ghostLook = nullptr;  // on the root itself
    SceneObject* parachute = nullptr;
    SceneObject* legBack = nullptr;
    SceneObject* legFront = nullptr;
    SceneObject* body = nullptr;
    SceneObject* armBack = nullptr;
    SceneObject* armFront = nullptr;
    SceneObject* eyes = nullptr;
    SpriteSwap* eyesSwap = nullptr;
    SceneObject* mask = nullptr;
    SceneObject* hair = nullptr;
    SceneObject* hat = nullptr;
    SceneObject* charm = nullptr;
};

// Builds the parts under root (the object that carries the character's Animator). Throws
// std::runtime_error naming the sprite when a character sprite is missing from the art.
CharacterRig buildCharacterParts(SceneObject& root, const ArtLibrary& art);

}  // namespace lm
