// What the character shows for hits and powerups: the shield bubble, the magnet aura, the sweet
// candy staff, the effects that play on the character, the ten countdown rings, the arrow
// indicators beside the bars and the unlimited-energy badge.
#include <memory>
#include <string>

#include "app/game_scene.h"
#include "app/scene/course_extras.h"
#include "app/scene/scene_kit.h"
#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "core/player_controller.h"
#include "core/timer_ui_manager.h"
#include "platform/animator.h"
#include "platform/art_library.h"
#include "platform/particle_emitter.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_widgets.h"
#include "progression/powerup_shop_menu.h"

namespace lm {

namespace {

// One countdown ring: its widget's name, its icon and the effect's colour.
struct RingSpec {
    const char* widget;
    const char* icon;
    const char* tint;
};
// The powerups on the first row, the drain effects of hits on the second (art guide, HUD layout).
constexpr RingSpec kPowerupRings[6] = {
    {"magnetUIManager", "hud/timer_magnet", "#FF4E6A"},         {"shieldUIManager", "hud/timer_shield", "#5FE0B0"},
    {"ghostUIManager", "hud/timer_ghost", "#C9B8F0"},           {"doublecoinUIManager", "hud/timer_doublecoin", "#FFD23F"},
    {"nomanaUIManager", "hud/timer_nomana", "#4DB8FF"},         {"sweetcandyUIManager", "hud/timer_sweetcandy", "#FF7FB0"},
};
constexpr RingSpec kHitRings[4] = {
    {"spikeHpUIManager", "hud/timer_spike", "#FF4E7A"},
    {"rockHpUIManager", "hud/timer_rock_hp", "#FF4D6D"},
    {"rockMpUIManager", "hud/timer_rock_mp", "#4DB8FF"},
    {"rottenUIManager", "hud/timer_rotten", "#9DB36A"},
};
constexpr float kRingSize = 130, kRingIcon = 80, kRingStep = 140, kRingX = 85;
constexpr float kRingTopY = 250;  // the first ring's centre, from the top of the screen
constexpr int kRingsPerColumn = 6;

// Beside the bars (the bars' panel coordinates): the arrows after each bar's right end, the badge
// after the energy arrow.
constexpr float kArrowX = 500, kArrowSize = 46, kBadgeX = 555, kBadgeSize = 72;
constexpr const float (&kBarRowY)[2] = kHudBarRowY;

constexpr float kPixelsPerUnit = 100;

// Shows an arrow animator's pose on the heads-up display. The animator moves a pose carrier child
// (a renderer that never draws); every frame after the animator this copies the carrier's sprite,
// colour, offset and scale onto the arrow's image, so the arrows' look lives with their animation.
class ArrowIndicator : public Component {
public:
    SceneObject* carrier = nullptr;
    SpriteRenderer* pose = nullptr;
    UiImage* image = nullptr;
    UiRect* rect = nullptr;
    Vec2 restPosition, restSize;

    void afterUpdate() override {
        if (!carrier || !pose || !image || !rect) return;
        if (image->sprite != pose->sprite && pose->sprite >= 0) image->sprite = pose->sprite;
        image->color = pose->color;
        const Vec3 offset = carrier->localPosition();
        const Vec2 scale = carrier->localScale();
        rect->position = {restPosition.x + offset.x * kPixelsPerUnit, restPosition.y + offset.y * kPixelsPerUnit};
        rect->size = {restSize.x * scale.x, restSize.y * scale.y};
    }
};

Color colourOf(const char* html) { return parseHtmlColor(html).value_or(Color::white()); }

class CharacterEffectsBuilder {
public:
    CharacterEffectsBuilder(Scene& s, const AssemblyContext& ctx)
        : s_(s), ctx_(ctx), art_(s.service<ArtLibrary>()), kit_(s, art_) {}

    void build() {
        player_ = s_.require("PlayerController").get<PlayerController>();
        health_ = s_.require("HealthManager").get<HealthManager>();
        energy_ = s_.require("EnergyManager").get<EnergyManager>();
        characterLooks();
        characterEffects();
        rings();
        barIndicators();
    }

private:
    // ---- on the character
    void characterLooks() {
        SceneObject& shield = s_.require("shieldObject");
        kit_.addSprite(shield, "effects/shield_bubble", 320);

        SceneObject& staff = s_.require("magicstaff");
        staff.setLocalPosition({0.42f, -0.02f, 0});
        kit_.addSprite(staff, "effects/magic_staff", 311);
        SceneObject& puff = s_.create("magicstaffPS", &staff);
        puff.setLocalPosition({0, 0.28f, 0});
        auto* ps = puff.add<ParticleEmitter>();
        ParticleSettings sparkle = preset("coin_sparkle");
        sparkle.startColor = colourOf("#FF7FB0FF");
        sparkle.bursts = {{0, 10}};
        ps->apply(sparkle);
        ps->playOnActive = false;
    }

    // The effects that play on the character follow it; the hit sparks and the splash are placed
    // where they happen and stay in the course.
    void characterEffects() {
        SceneObject& p = player_->object();
        for (const char* name : {"powerupPS", "powerupExplodePS", "healPS", "manaPS", "magnetPS", "bleedingPS",
                                 "exhaustingPS"}) {
            if (SceneObject* o = s_.find(name)) {
                o->setParent(&p, false);
                o->setLocalPosition({0, 0, 0});
            }
        }
        if (auto* heal = effect("healPS")) heal->startColor = colourOf("#FF6F8EFF");
        if (auto* mana = effect("manaPS")) mana->startColor = colourOf("#4DB8FFFF");
        if (auto* magnet = effect("magnetPS")) {
            // The magnet aura: little horseshoes drawn in toward the character from all sides.
            ParticleSettings aura;
            aura.maxParticles = 24;
            aura.looping = true;
            aura.duration = 1;
            aura.rate = 9;
            aura.worldSpace = false;
            aura.spawnRadius = 1.3f;
            aura.radial = true;
            aura.startSpeed = {-1.3f, -1.0f};  // toward the character, fading before they reach it
            aura.lifetime = {0.5f, 0.6f};
            aura.startSize = {1.2f, 1.5f};
            aura.sizeStart = 1;
            aura.sizeEnd = 0.4f;
            aura.startRotation = {-25, 25};
            aura.spin = {-90, 90};
            aura.startColor = Color::white();
            aura.endTint = {1, 1, 1, 0};
            aura.fadeIn = 0.15f;
            aura.sprite = kit_.sprite("effects/magnet_spark");
            aura.sortingOrder = 320;
            magnet->apply(aura);
            magnet->playOnActive = false;
        }
    }

    // ---- the countdown rings
    void rings() {
        SceneObject& holder = s_.require("TimerWidgets");
        holder.get<UiRect>()->set(UiAnchor::Stretch, {0, 0}, {0, 0});
        holder.get<UiRect>()->pivot = {0.5f, 0.5f};
        // The rings running stand in a column along the left edge under the bars, packed from
        // the top (powerups first, then hit effects): clear of the character, who runs a little
        // further in, on every lane. A seventh ring at once starts a second column.
        auto* column = holder.add<UiStack>();
        column->first = {kRingX, -kRingTopY};
        column->step = {0, -kRingStep};
        column->perLine = kRingsPerColumn;
        column->lineStep = {kRingStep, 0};
        for (const RingSpec& spec : kPowerupRings) column->items.push_back(ring(spec));
        for (const RingSpec& spec : kHitRings) column->items.push_back(ring(spec));
    }

    // A ring and its manager; the column gives the ring its place.
    UiStack::Item ring(const RingSpec& spec) {
        SceneObject& managerObj = s_.require(spec.widget);
        auto* manager = managerObj.get<TimerUIManager>();
        UiRect* r = managerObj.get<UiRect>();
        r->set(UiAnchor::TopLeft, {kRingX, -kRingTopY}, {kRingSize, kRingSize});
        r->pivot = {0.5f, 0.5f};
        // The manager stays active to notice its ring being hidden; the ring is what shows.
        managerObj.show();

        const std::string stem(spec.widget);
        UiImage* back = kit_.image(stem + "Ring", &managerObj, UiAnchor::Stretch, {0, 0}, {0, 0}, "hud/timer_ring_back");
        UiImage* fill = kit_.image(stem + "Fill", &back->object(), UiAnchor::Stretch, {0, 0}, {0, 0},
                                   "hud/timer_ring_fill", colourOf(spec.tint));
        fill->fillMethod = UiFillMethod::Radial;
        UiImage* icon = kit_.image(stem + "Icon", &back->object(), UiAnchor::Center, {0, 0}, {kRingIcon, kRingIcon},
                                   spec.icon);
        for (UiImage* img : {back, fill, icon}) img->raycastTarget = false;
        back->object().hide();
        manager->effectObj = &back->object();
        manager->effectImage = fill;
        return {r, &back->object()};
    }

    // ---- beside the bars
    void barIndicators() {
        SceneObject& bars = s_.require("playerBars");
        Animator* hp = arrow(bars, "healthArrow", "health_arrow.json", kBarRowY[0]);
        Animator* mp = arrow(bars, "energyArrow", "energy_arrow.json", kBarRowY[1]);
        player_->healthArrowAnimator = health_->healthArrowAnimator = hp;
        player_->energyArrowAnimator = energy_->energyArrowAnimator = mp;

        UiImage* badge = kit_.image("infiniteEnergyUI", &bars, UiAnchor::TopLeft, {kBadgeX, kBarRowY[1]},
                                    {kBadgeSize, kBadgeSize}, "hud/timer_nomana");
        badge->raycastTarget = false;
        badge->object().hide();
        player_->infiniteEnergyUI = &badge->object();
    }

    Animator* arrow(SceneObject& bars, const std::string& name, const char* def, float y) {
        UiImage* img = kit_.image(name, &bars, UiAnchor::TopLeft, {kArrowX, y}, {kArrowSize, kArrowSize}, "hud/arrow_down",
                                  Color::transparent(0));
        img->raycastTarget = false;
        SceneObject& carrier = s_.create("Arrow", &img->object());
        auto* pose = carrier.add<SpriteRenderer>();
        pose->enabled = false;
        auto* anim = img->object().add<Animator>();
        if (art_) anim->setDefinition(std::make_shared<AnimatorDef>(AnimatorDef::load(ctx_.assetDir / "anim" / def, *art_)));
        auto* view = img->object().add<ArrowIndicator>();
        view->carrier = &carrier;
        view->pose = pose;
        view->image = img;
        view->rect = img->object().get<UiRect>();
        view->restPosition = {kArrowX, y};
        view->restSize = {kArrowSize, kArrowSize};
        return anim;
    }

    ParticleSettings preset(const char* name) const {
        if (!art_) return {};
        return loadParticlePreset(ctx_.assetDir / "particles" / (std::string(name) + ".json"), *art_);
    }

    ParticleEmitter* effect(const char* name) const {
        SceneObject* o = s_.find(name);
        return o ? o->get<ParticleEmitter>() : nullptr;
    }

    Scene& s_;
    const AssemblyContext& ctx_;
    const ArtLibrary* art_;
    SceneKit kit_;
    PlayerController* player_ = nullptr;
    HealthManager* health_ = nullptr;
    EnergyManager* energy_ = nullptr;
};

}  // namespace

void buildCharacterEffects(Scene& scene, const AssemblyContext& context) {
    CharacterEffectsBuilder(scene, context).build();
}

}  // namespace lm
