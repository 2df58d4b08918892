/*
 * Turns world numbers and stems into art names, and makes scene objects with a sprite, collider or
 * widget already attached. The names go through sprite(), whose -1 for no art is stored as it
 * stands, so a builder can still run without a library. The image, text and button helpers create
 * the object first, then add components to it and return the component.
 */
#include "app/scene/scene_kit.h"

#include "platform/physics.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

namespace world_art {

std::string course(int world, std::string_view stem) {
    return "world" + std::to_string(world) + "/" + std::string(stem);
}

std::string hazard(int world, std::string_view stem) { return "hazards/" + course(world, stem); }

int candyLooks(int world) { return world == 0 ? 4 : 3; }

// World 0 leaves the number off its first look: look 0 is "pickups/candy", look 2 is
// "pickups/candy_2". World 1's look 0 is "world1/candy_0".
std::string candy(int world, int look) {
    if (world == 0) return look == 0 ? std::string("pickups/candy") : "pickups/candy_" + std::to_string(look);
    return course(world, "candy_" + std::to_string(look));
}

Color sky(int world) {
    static constexpr uint32_t kSky[kWorlds] = {0x8ED8FF, 0xFFB36B, 0xBDE7FF, 0x7FE3D4, 0x2B1E5C};
    // A world outside the table takes world 0's colour instead of reading past the array.
    const uint32_t c = kSky[world >= 0 && world < kWorlds ? world : 0];
    // 0xFFB36B splits into 255, 179 and 107, giving about 1.0, 0.70 and 0.42.
    return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f, 1};
}

}  // namespace world_art

SpriteId SceneKit::sprite(std::string_view name) const { return art_ ? art_->find(name) : -1; }

Vec2 SceneKit::spriteSize(std::string_view name, Vec2 fallback) const {
    SpriteId id = sprite(name);
    // An id of 0 or more can only have come from art_, so art_ is not null here.
    return id >= 0 ? art_->info(id).sizeUnits : fallback;
}

SpriteRenderer* SceneKit::addSprite(SceneObject& o, std::string_view spriteName, int sortingOrder) {
    auto* r = o.add<SpriteRenderer>();
    r->sprite = sprite(spriteName);
    r->sortingOrder = sortingOrder;
    return r;
}

BoxCollider2D* SceneKit::addBox(SceneObject& o, Vec2 size, bool trigger) {
    auto* box = o.add<BoxCollider2D>();
    box->setSize(size);
    if (trigger) box->setTrigger(true);
    return box;
}

SceneObject& SceneKit::panel(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size) {
    return createUiObject(scene_, name, parent, a, pos, size);
}

UiImage* SceneKit::image(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size,
                         std::string_view spriteName, Color color) {
    SceneObject& o = createUiObject(scene_, name, parent, a, pos, size);
    auto* img = o.add<UiImage>();
    img->sprite = spriteName.empty() ? -1 : sprite(spriteName);
    img->color = color;
    // Without a sprite there are no proportions to keep, so the plain box may fill its whole size.
    img->preserveAspect = img->sprite >= 0;
    return img;
}

UiText* SceneKit::text(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size,
                       std::string_view value, float fontSize, Color color) {
    SceneObject& o = createUiObject(scene_, name, parent, a, pos, size);
    auto* t = o.add<UiText>();
    t->fontSize = fontSize;
    t->color = color;
    t->outline = true;
    t->setText(value);
    return t;
}

UiButton* SceneKit::button(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size,
                           std::string_view spriteName, std::string handler, std::function<void()> onClick) {
    SceneObject& o = createUiObject(scene_, name, parent, a, pos, size);
    auto* img = o.add<UiImage>();
    img->sprite = sprite(spriteName);
    img->preserveAspect = img->sprite >= 0;
    auto* b = o.add<UiButton>();
    b->onClick.bind(std::move(handler), std::move(onClick));
    return b;
}

}  // namespace lm
