/*
 * Sets up the things a player collects on a course and the HUD that counts them. For each kind of
 * pickup it registers a template whose build callback assembles one copy, hands that template to a
 * pool, and connects the pool to a generator or world manager already in the scene. The callbacks
 * carry their own copies of sprites and effects, because the templates outlive the short-lived
 * builder. Shared state is filled early and read later: effects and the halo sprite before the
 * pickups, counter icons before the collecting feedback.
 */
#include "app/scene/course_extras.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "app/scene/scene_kit.h"
#include "core/in_game_score_manager.h"
#include "course/candy_controller.h"
#include "course/candy_generator.h"
#include "course/coin_controller.h"
#include "course/coin_generator.h"
#include "course/medicine_controller.h"
#include "course/medicine_generator.h"
#include "course/object_pooler.h"
#include "course/pickup_shine.h"
#include "course/platform_destroyer.h"
#include "course/powerup_controller.h"
#include "course/powerup_generator.h"
#include "course/taffy_controller.h"
#include "course/taffy_generator.h"
#include "course/world_manager.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/particle_emitter.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "screens/run_feedback.h"

namespace lm {

namespace {

// Sorting orders of the course's pickups, as docs/art.md gives them.
constexpr int kPickupOrder = 100;
// Ten above the other pickups, so a powerup's halo at 109 still draws over a coin sprite at 100.
constexpr int kPowerupOrder = 110;
// Where the start-up copies wait before their pools hide them: far behind the clean-up point.
constexpr Vec3 kParked{-1000, -50, 0};


struct PowerupKind {
    // Also the last part of the sprite path, so "magnet" loads "powerups/magnet"; renaming an
    // entry means renaming its art too.
    const char* name;  // template name: the word the generator recognises
    const char* tag;   // what the collecting powerup recognises
    // Name of the scene object that carries this kind's pool.
    const char* pool;
    uint32_t glow;     // the halo's colour, the powerup's own
};
constexpr PowerupKind kPowerups[6] = {
    {"magnet", "magnetPo", "MagnetPool", 0xFF4E6A},
    {"shield", "shieldPo", "ShieldPool", 0x5FE0B0},
    {"ghost", "ghostPo", "GhostPool", 0xC9B8F0},
    {"nomana", "nomanaPo", "NomanaPool", 0x4DB8FF},
    {"doublecoin", "doublecoinPo", "DoublecoinPool", 0xFFD23F},
    {"sweetcandy", "sweetcandyPo", "SweetcandyPool", 0xFF7FB0},
};

// The halo behind a good thing: the soft dot is 0.32 units across.
constexpr float kHaloSprite = 0.32f;
constexpr float kPickupHalo = 1.0f;   // units across, for coins, candy, cupcakes and taffy
// Larger than the ordinary halo: 1.35 / 0.32 gives a scale of about 4.22, against 3.125 for coins
// and candy.
constexpr float kPowerupHalo = 1.35f;

// Splits 0xRRGGBB into channels from 0 to 1 with full alpha. 0xFFD23F becomes 255, 210 and 63, so
// about 1.0, 0.82 and 0.25.
constexpr Color glowColor(uint32_t rgb) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, 1};
}

// Owns the pickup templates for as long as the scene lives.
struct PickupTemplates : Component {
    // Pools keep raw pointers to these templates. Holding each one through a unique_ptr keeps its
    // address fixed when the vector grows; storing Template by value would leave those pointers
    // dangling after a reallocation.
    std::vector<std::unique_ptr<Template>> templates;
};

// The effects the pickups play, read once and copied into every copy.
struct Effects {
    // Default settings stay in place when the scene has no art library, so the pickups still get
    // their emitters.
    ParticleSettings coinSparkle, candySparkle, magicPuff, taffySparkle;
};

// Lives for a single build() call. Nothing that stays in the scene may capture this object or
// refer to its members; the lambdas below therefore copy what they need, or hold pointers to scene
// components.
class PickupsBuilder {
public:
    PickupsBuilder(Scene& s, const AssemblyContext& ctx) : s_(s), ctx_(ctx), kit_(s, s.service<ArtLibrary>()) {}

    // The order matters. store_, halo_ and values_ must be set before any section uses them,
    // effects() must run before the callbacks copy fx_, and counters() must fill icons_ before
    // feedback() reads it.
    void build() {
        store_ = s_.create("PickupTemplates").add<PickupTemplates>();
        halo_ = kit_.sprite("fx/soft_dot");
        values_ = &s_.create("PickupValues");
        values_->hide();
        effects();
        coins();
        candy();
        taffy();
        cupcakes();
        powerups();
        counters();
        feedback();
    }

private:
    void effects() {
        const ArtLibrary* art = s_.service<ArtLibrary>();
        if (!art) return;
        // Maps a bare name to its file, so "coin_sparkle" reads particles/coin_sparkle.json under
        // the asset directory. It captures by reference and is used only inside this method.
        auto preset = [&](const char* name) {
            return loadParticlePreset(ctx_.assetDir / "particles" / (std::string(name) + ".json"), *art);
        };
        fx_.coinSparkle = preset("coin_sparkle");
        // Candy and taffy reuse the coin's sparkle and change just the start colour, so edits to
        // the coin preset reach all three. The copies must come after the preset is loaded.
        fx_.candySparkle = fx_.coinSparkle;
        fx_.candySparkle.startColor = {1.0f, 0.62f, 0.82f, 1};  // strawberry pink
        fx_.taffySparkle = fx_.coinSparkle;
        fx_.taffySparkle.startColor = {1.0f, 0.78f, 0.62f, 1};  // peach
        fx_.magicPuff = preset("powerup_explode");
        // Replaces the preset's sprite and colours after loading, so the values here win over
        // those in the file.
        fx_.magicPuff.sprite = art->find("fx/soft_dot");
        fx_.magicPuff.startColor = {1.0f, 0.9f, 0.98f, 1};
        fx_.magicPuff.endTint = {0.75f, 0.85f, 1.0f, 0};
    }

    // Registers an empty template and returns a reference that stays valid for as long as store_
    // keeps it. The caller still has to set build before a pool can make copies from it.
    Template& newTemplate(std::string name) {
        auto t = std::make_unique<Template>();
        t->name = std::move(name);
        Template& ref = *t;
        store_->templates.push_back(std::move(t));
        return ref;
    }

    // The tuning values every copy of a template starts with, carried by a hidden holder object
    // so that they come with the scene data ("CoinValues", "HealthCupcakeValues", ...).
    template <class C>
    C* valueHolder(const char* name) {
        // The callbacks keep this pointer and read the values when a copy is built, so a change to
        // the holder reaches copies built afterwards. The holder must therefore live as long as
        // the template.
        return s_.create(name, values_).add<C>();
    }

    // playOnActive is switched off after apply, so it ends up false whatever the preset holds; a
    // copy taken from a pool does not sparkle just by becoming active.
    static ParticleEmitter* addEffect(SceneObject& o, const ParticleSettings& preset) {
        auto* ps = o.add<ParticleEmitter>();
        ps->apply(preset);
        ps->playOnActive = false;
        return ps;
    }

    // The sprite and the trigger area of a copy; sprites are looked up once, when the builder runs.
    static void addLook(SceneObject& o, SpriteId sprite, int order) {
        auto* r = o.add<SpriteRenderer>();
        r->sprite = sprite;
        r->sortingOrder = order;
    }
    static void addTrigger(SceneObject& o, Vec2 size) {
        auto* box = o.add<BoxCollider2D>(size);
        box->setTrigger(true);
    }

    // The bob and the breathing halo of a good thing, just behind its sprite.
    static void addShine(SceneObject& root, SpriteId halo, uint32_t rgb, float across, int order) {
        auto* shine = root.add<PickupShine>();
        shine->halo = halo;
        shine->haloColor = glowColor(rgb);
        // The scale is the wanted width divided by the dot's own width: 1.0 / 0.32 = 3.125.
        shine->haloScale = across / kHaloSprite;
        // One step below the sprite's order, so the glow stays behind the sprite it belongs to.
        shine->sortingOrder = order - 1;
    }

    // Called first in every pickup's build callback, so a new copy is already away from the course
    // when its trigger is added.
    static void parkRoot(SceneObject& root, const char* tag) {
        root.setPosition(kParked);
        root.tag = tag;
    }

    // Makes a new scene object with the given name and puts the pool on it. The pool has no
    // template yet; each caller assigns that next.
    template <class Pool>
    Pool* pool(const std::string& name) {
        return s_.create(name).add<Pool>();
    }

    // ---- coins: sprite, sound and sparkle on the coin itself
    void coins() {
        // A single holder serves every coin, so the magnet speed and range are tuned in one place.
        CoinController* tuning = valueHolder<CoinController>("CoinValues");
        Template& t = newTemplate("coinpickup");
        // fx, sprite and halo are captured by value and tuning as a pointer to a scene component,
        // so the callback does not depend on the builder still existing.
        t.build = [fx = fx_, tuning, sprite = kit_.sprite("pickups/coin"), halo = halo_](SceneObject& root) {
            parkRoot(root, "Untagged");
            addLook(root, sprite, kPickupOrder);
            addShine(root, halo, 0xFFD23F, kPickupHalo, kPickupOrder);
            addTrigger(root, {0.6f, 0.6f});
            root.add<AudioSource>("coin");
            addEffect(root, fx.coinSparkle);
            auto* c = root.add<CoinController>();
            c->coinSpeedToMagnet = tuning->coinSpeedToMagnet;
            c->coinRangeToMagnet = tuning->coinRangeToMagnet;
            root.add<PlatformDestroyer>();
        };
        auto* p = pool<ObjectPooler>("CoinPool");
        p->pooledObject = &t;
        s_.require("CoinGenerator").get<CoinGenerator>()->coinPool = p;
    }

    // ---- candy: sprite and sparkle on child 0, magic puff on child 1, appearing sound on the candy
    void candy() {
        // Candy differs by world: each world gets one pool holding a template for each of its
        // looks, and the world manager receives the pools by world index.
        auto* world = s_.require("WorldManager").get<WorldManager>();
        for (int w = 0; w < world_art::kWorlds; ++w) {
            auto* p = pool<ObjectsPooler>("CandyPool" + std::to_string(w));
            for (int k = 0; k < world_art::candyLooks(w); ++k) {
                // World and look form the name: world 1, look 2 gives "candy12", stored in
                // "CandyPool1".
                Template& t = newTemplate("candy" + std::to_string(w) + std::to_string(k));
                t.build = [fx = fx_, sprite = kit_.sprite(world_art::candy(w, k)), halo = halo_](SceneObject& root) {
                    parkRoot(root, "candy");
                    addTrigger(root, {0.6f, 0.45f});
                    root.add<AudioSource>("candy")->volume = 0.7f;
                    // "Look" has to be created before "MagicPuff", because the order of creation
                    // decides which is child 0 and which is child 1.
                    SceneObject& look = root.scene().create("Look", &root);
                    addLook(look, sprite, kPickupOrder);
                    addEffect(look, fx.candySparkle);
                    addShine(root, halo, 0xFF9FD0, kPickupHalo, kPickupOrder);
                    SceneObject& puff = root.scene().create("MagicPuff", &root);
                    addEffect(puff, fx.magicPuff);
                    root.add<CandyController>();
                    root.add<PlatformDestroyer>();
                };
                p->pooledObject.push_back(&t);
            }
            world->candyPoolers[size_t(w)] = p;
        }
        // The generator starts on world 0's pool; the other pools are reachable through the world
        // manager's candyPoolers.
        s_.require("CandyGenerator").get<CandyGenerator>()->candyPool = world->candyPoolers[0];
    }

    // ---- taffy: sprite on child 0, sparkle on the taffy itself
    void taffy() {
        Template& t = newTemplate("taffy");
        t.build = [fx = fx_, sprite = kit_.sprite("pickups/taffy"), halo = halo_](SceneObject& root) {
            parkRoot(root, "Untagged");
            addTrigger(root, {0.5f, 0.35f});
            // The emitter sits on the root here, whereas candy carries its sparkle on the "Look"
            // child.
            addEffect(root, fx.taffySparkle);
            SceneObject& look = root.scene().create("Look", &root);
            addLook(look, sprite, kPickupOrder);
            addShine(root, halo, 0xFFB38A, kPickupHalo, kPickupOrder);
            root.add<TaffyController>();
            root.add<PlatformDestroyer>();
        };
        auto* p = pool<ObjectPooler>("TaffyPool");
        p->pooledObject = &t;
        s_.require("TaffyGenerator").get<TaffyGenerator>()->taffyPool = p;
    }

    // ---- cupcakes: one pool per kind, sprite on child 0
    void cupcakes() {
        struct Kind {
            const char* name;
            const char* tag;
            const char* sprite;
            const char* pool;
            const char* values;
            uint32_t glow;
        };
        // Both kinds share MedicineController and differ in tag, sprite, glow and value holder, so
        // health and energy sizes can be tuned separately.
        static constexpr Kind kKinds[2] = {
            {"healthpickup", "healthMed", "pickups/cupcake_health", "HealthCupcakePool", "HealthCupcakeValues", 0xFF6F8E},
            {"energypickup", "energyMed", "pickups/cupcake_energy", "EnergyCupcakePool", "EnergyCupcakeValues", 0x4DB8FF}};
        auto* gen = s_.require("MedicineGenerator").get<MedicineGenerator>();
        for (const Kind& k : kKinds) {
            MedicineController* tuning = valueHolder<MedicineController>(k.values);
            Template& t = newTemplate(k.name);
            // tag is a pointer to a string literal in the static table, so copying the pointer
            // into the callback is enough.
            t.build = [tag = k.tag, tuning, sprite = kit_.sprite(k.sprite), halo = halo_, glow = k.glow](SceneObject& root) {
                parkRoot(root, tag);
                addTrigger(root, {0.6f, 0.65f});
                SceneObject& look = root.scene().create("Look", &root);
                addLook(look, sprite, kPickupOrder);
                addShine(root, halo, glow, kPickupHalo, kPickupOrder);
                root.add<MedicineController>()->medSize = tuning->medSize;
                root.add<PlatformDestroyer>();
            };
            auto* p = pool<ObjectPooler>(k.pool);
            p->pooledObject = &t;
            // Pools are appended in table order, health before energy, so reordering kKinds
            // changes their positions in medicinePools.
            gen->medicinePools.push_back(p);
        }
    }

    // ---- powerups: one pool per kind, the glossy orb on the powerup itself
    void powerups() {
        auto* gen = s_.require("PowerupGenerator").get<PowerupGenerator>();
        // Each row yields one template and one pool, appended in table order. A new powerup needs
        // a new row, a larger array size and a sprite under "powerups/".
        for (const PowerupKind& k : kPowerups) {
            Template& t = newTemplate(k.name);
            t.build = [tag = k.tag, sprite = kit_.sprite(std::string("powerups/") + k.name), halo = halo_,
                       glow = k.glow](SceneObject& root) {
                parkRoot(root, tag);
                addLook(root, sprite, kPowerupOrder);
                addShine(root, halo, glow, kPowerupHalo, kPowerupOrder);
                addTrigger(root, {0.7f, 0.7f});
                root.add<PowerupController>();
                root.add<PlatformDestroyer>();
            };
            auto* p = pool<ObjectPooler>(k.pool);
            p->pooledObject = &t;
            gen->powerupPools.push_back(p);
        }
    }

    // ---- the run's counters, top right, and the pause button, top centre (the layout docs/art.md suggests)
    void counters() {
        auto* score = s_.require("InGameScoreManager").get<InGameScoreManager>();
        SceneObject& hud = s_.require("scoreInGame");
        // The counters hang from the canvas's top-right corner and the pause button from its top
        // edge, so the panel that shows and hides them covers the whole canvas.
        hud.get<UiRect>()->set(UiAnchor::Stretch, {0, 0}, {0, 0});
        // The button is optional: without one the layout and click binding are skipped, and the
        // counters are still built.
        if (SceneObject* pause = score->pauseBtn) {
            pause->get<UiRect>()->set(UiAnchor::Top, kHudPauseButtonPos, kHudPauseButtonSize);
            if (auto* b = pause->get<UiButton>())
                b->onClick.bind("InGameScoreManager.pauseButton", [score] { score->pauseButton(); });
        }
        struct Counter {
            const char* stem;
            const char* icon;
            Vec2 centre;  // from the top-right corner, y down
            Color color;
            // Pointer to the score manager's field that receives this counter's text, which lets
            // one loop fill four different members.
            UiText* InGameScoreManager::*text;
        };
        // Two columns and two rows of 300 by 90 panels. Centres at -500 and -180 leave 20 px
        // between columns, and centres at 70 and 175 leave 15 px between rows.
        const Counter kCounters[4] = {
            {"meter", "hud/icon_meter", {-500, 70}, Color::white(), &InGameScoreManager::meterText},
            {"coin", "hud/icon_coin", {-180, 70}, {1.0f, 0.878f, 0.4f, 1}, &InGameScoreManager::coinText},
            {"candy", "hud/icon_candy", {-500, 175}, Color::white(), &InGameScoreManager::candyText},
            {"taffy", "hud/icon_taffy", {-180, 175}, Color::white(), &InGameScoreManager::taffyText},
        };
        for (const Counter& c : kCounters) {
            const std::string stem = c.stem;
            // The table measures y downwards while the anchor offset runs upwards, hence the sign
            // change: {-500, 70} is placed at {-500, -70}.
            UiImage* panel = kit_.image(stem + "Panel", &hud, UiAnchor::TopRight, {c.centre.x, -c.centre.y},
                                        {300, 90}, "hud/counter_panel");
            panel->raycastTarget = false;
            // Centred 125 px left of the panel's middle and 80 px wide, the icon reaches 15 px
            // past the panel's left edge.
            UiImage* icon = kit_.image(stem + "Icon", &panel->object(), UiAnchor::Center, {-125, 0}, {80, 80}, c.icon);
            icon->raycastTarget = false;
            // Right-aligned, its right edge 125 px right of the panel's centre.
            UiText* number = kit_.text(stem + "Text", &panel->object(), UiAnchor::Center, {15, 0}, {220, 80}, "0", 48,
                                       c.color);
            number->align = UiAlign::Right;
            // The box is fixed at 220 px wide, so a long number gets smaller rather than spilling
            // out towards the icon.
            number->shrinkToFit = true;
            number->outlineWidth = 5;
            // Writes through the member pointer; for the coin row this is score->coinText =
            // number.
            score->*c.text = number;
            icons_[stem] = icon;
        }
    }

    // ---- what collecting, a hit and a death look like on the HUD (see RunFeedback)
    void feedback() {
        auto* fb = s_.create("RunFeedback").add<RunFeedback>();
        SceneObject& hud = s_.require("scoreInGame");
        fb->hud = &hud;
        fb->camera = s_.require("MainCamera").get<Camera>();
        // Filled by position: coin, candy, taffy. The icons come from counters(); a stem missing
        // from the map would give a null target here.
        fb->targets = {icons_["coin"], icons_["candy"], icons_["taffy"]};
        // The flying icons are made once, hidden, up to the fixed size of the flyers array, so
        // that size sets how many exist. Each starts with the coin sprite.
        for (size_t i = 0; i < fb->flyers.size(); ++i) {
            UiImage* flyer = kit_.image("flyingPickup" + std::to_string(i), &hud, UiAnchor::BottomLeft, {0, 0},
                                        {64, 64}, "hud/icon_coin");
            flyer->raycastTarget = false;
            flyer->object().hide();
            fb->flyers[i] = flyer;
        }
        // The label is built from the coin controller's own constant, so the popup follows a
        // change to the double value. The cast to int drops any fraction.
        const std::string worth = "+" + std::to_string(int(CoinController::kDoubleCoinValue));
        for (size_t i = 0; i < fb->pops.size(); ++i) {
            UiText* pop = kit_.text("coinPop" + std::to_string(i), &hud, UiAnchor::BottomLeft, {0, 0}, {160, 70},
                                    worth, 46, {1.0f, 0.878f, 0.4f, 1});
            pop->outlineWidth = 5;
            pop->raycastTarget = false;
            pop->object().hide();
            fb->pops[i] = pop;
        }
        // The flash overlay is optional; when the object is not found, fb->flash keeps its initial
        // value.
        if (SceneObject* flash = s_.find("hitFlashUI")) fb->flash = flash->get<UiImage>();
        fb->characterLook = s_.find("PlayerAnimator");
        SceneObject& puff = s_.create("deathPuffPS");
        auto* ps = puff.add<ParticleEmitter>();
        if (const ArtLibrary* art = s_.service<ArtLibrary>())
            ps->apply(loadParticlePreset(ctx_.assetDir / "particles" / "death_puff.json", *art));
        // Set outside the art check, so the puff waits to be triggered even when no preset could
        // be applied.
        ps->playOnActive = false;
        fb->deathPuff = ps;
    }

    Scene& s_;
    const AssemblyContext& ctx_;
    SceneKit kit_;
    PickupTemplates* store_ = nullptr;
    SceneObject* values_ = nullptr;
    Effects fx_;
    SpriteId halo_ = -1;
    // Written by counters() and read by feedback(); the "meter" entry is stored as well but is not
    // a target there.
    std::map<std::string, UiImage*> icons_;  // the counters' icons by stem
};

}  // namespace

// Call this once the generators, WorldManager, InGameScoreManager, scoreInGame and MainCamera are
// in the scene, since the builder looks them up by name and uses them at once. The context is
// needed only during the call.
void buildPickups(Scene& scene, const AssemblyContext& context) { PickupsBuilder(scene, context).build(); }

}  // namespace lm
