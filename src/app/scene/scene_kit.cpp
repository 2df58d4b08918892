#include "app/scene/scene_kit.h"

#include "platform/physics.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

SpriteId SceneKit::sprite(std::string_view name) const { return art_ ? art_->find(name) : -1; }

Vec2 SceneKit::spriteSize(std::string_view name, Vec2 fallback) const {
    SpriteId id = sprite(name);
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
