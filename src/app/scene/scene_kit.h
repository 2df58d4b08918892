#pragma once
// Small helpers the scene builders share: sprites, static and moving bodies, and the common
// widgets of the user interface.
#include <functional>
#include <string>
#include <string_view>

#include "platform/art_library.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui_rect.h"

namespace lm {

class BoxCollider2D;
class Body2D;
class SpriteRenderer;
class UiButton;
class UiImage;
class UiText;

// Layers of the physics world.
namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kGround = 8;
inline constexpr int kPlayer = 9;
inline constexpr int kDetector = 10;
inline constexpr uint32_t mask(int layer) { return 1u << unsigned(layer); }
}  // namespace layers

// Sorting orders of the world's drawing (the user interface draws over all of them).
namespace order {
inline constexpr int kBackdrop = -100;
inline constexpr int kPlatform = 100;
inline constexpr int kPickup = 200;
inline constexpr int kCharacter = 300;
inline constexpr int kEffects = 400;
}  // namespace order

// Where each world's art lives: assets/art/world<N>/ for the course and the scenery,
// assets/art/hazards/world<N>/ for its hazards, so a world's art can be prepared or let go as a
// whole.
namespace world_art {
inline constexpr int kWorlds = 5;
// "world2/platform_short"
std::string course(int world, std::string_view stem);
// "hazards/world2/spikes_0"
std::string hazard(int world, std::string_view stem);
// The looks of a world's candy: Sugarbloom Hills' are the shared pickups/candy set.
int candyLooks(int world);
std::string candy(int world, int look);
// The colour at the top of each world's backdrop, which the camera clears to.
Color sky(int world);
}  // namespace world_art

class SceneKit {
public:
    SceneKit(Scene& scene, const ArtLibrary* art) : scene_(scene), art_(art) {}

    Scene& scene() const { return scene_; }
    // The sprite's id, or -1 when the art is not there (the object then draws a plain box).
    SpriteId sprite(std::string_view name) const;
    Vec2 spriteSize(std::string_view name, Vec2 fallback) const;

    SpriteRenderer* addSprite(SceneObject& o, std::string_view spriteName, int sortingOrder);
    // A box collider, on a static body unless the object already has a body.
    BoxCollider2D* addBox(SceneObject& o, Vec2 size, bool trigger = false);

    // Widgets. Sizes and positions are reference pixels of the 1920x1080 canvas.
    SceneObject& panel(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size);
    UiImage* image(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size,
                   std::string_view spriteName, Color color = Color::white());
    UiText* text(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size, std::string_view value,
                 float fontSize, Color color = Color::white());
    UiButton* button(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size,
                     std::string_view spriteName, std::string handler, std::function<void()> onClick);

private:
    Scene& scene_;
    const ArtLibrary* art_;
};

}  // namespace lm
