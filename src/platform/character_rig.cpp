/*
 * Builds the character as a two-level tree of sprite objects: legs, parachute and body hang under
 * the root, while arms, face, clothing, hair and charm hang under the body and follow its
 * movement. The returned struct holds plain pointers and owns nothing.
 */
#include "platform/character_rig.h"

#include "platform/art_library.h"
#include "platform/sprite_renderer.h"
#include "platform/sprite_swap.h"

namespace lm {

namespace {

// Offsets are from the body centre in world units (y up), sorting orders from the art guide.
SceneObject* part(SceneObject& parent, const char* name, const ArtLibrary& art, const char* sprite, Vec2 offset,
                  int order) {
    SceneObject& o = parent.scene().create(name, &parent);
    o.setLocalPosition({offset.x, offset.y, 0});
    auto* r = o.add<SpriteRenderer>();
    // A null sprite name gives id -1, no sprite, without asking the art library, whose require()
    // is for names that must exist.
    r->sprite = sprite ? art.require(sprite) : SpriteId(-1);
    r->sortingOrder = order;
    return &o;
}

}  // namespace

CharacterRig buildCharacterParts(SceneObject& root, const ArtLibrary& art) {
    CharacterRig rig;
    rig.ghostLook = root.add<SpriteRenderer>();
    // Shares order 304 with the body part, so a ghost sits above the legs (302, 303) and below the
    // eyes (305).
    rig.ghostLook->sortingOrder = 304;

    rig.parachute = part(root, rig::kParachute, art, "character/parachute", {0.00f, 1.08f}, 300);
    rig.parachute->hide();
    rig.legBack = part(root, rig::kLegBack, art, "character/leg_back", {-0.10f, -0.34f}, 302);
    rig.legFront = part(root, rig::kLegFront, art, "character/leg_front", {0.12f, -0.34f}, 303);
    rig.body = part(root, rig::kBody, art, "character/body", {0.00f, 0.00f}, 304);

    SceneObject& body = *rig.body;
    // Order 301 keeps this arm behind the legs and the body, although it is the body's child.
    rig.armBack = part(body, rig::kArmBack, art, "character/arm_back", {-0.34f, -0.10f}, 301);
    rig.eyes = part(body, rig::kEyes, art, "character/eyes", {0.10f, 0.06f}, 305);
    rig.eyesSwap = rig.eyes->add<SpriteSwap>();
    rig.eyesSwap->sprites = {art.require("character/eyes"), art.require("character/eyes_closed")};
    rig.mask = part(body, rig::kMask, art, "character/mask", {-0.02f, 0.12f}, 306);
    rig.hair = part(body, rig::kHair, art, "character/hair", {0.00f, 0.44f}, 307);
    rig.hat = part(body, rig::kHat, art, "character/hat", {0.00f, 0.76f}, 308);
    rig.charm = part(body, rig::kCharm, art, nullptr, {0.18f, -0.22f}, 309);
    rig.charm->hide();
    rig.armFront = part(body, rig::kArmFront, art, "character/arm_front", {0.30f, -0.14f}, 310);
    return rig;
}

}  // namespace lm
