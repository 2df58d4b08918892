#include <memory>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "app/scene/course_extras.h"
#include "app/scene/scene_kit.h"
#include "course/dodge_spike_controller.h"
#include "course/object_pooler.h"
#include "course/platform_destroyer.h"
#include "course/rock_controller.h"
#include "course/rock_generator.h"
#include "course/rotten_candy_controller.h"
#include "course/rotten_candy_generator.h"
#include "course/spike_controller.h"
#include "course/spike_generator.h"
#include "course/water_controller.h"
#include "course/world_manager.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"

namespace lm {

namespace {

// ---- layout (world units). An item slot is 1.5 above its platform's centre, and the platform's
// top is 0.4 above the centre, so the standing surface is 1.1 below the slot.
constexpr float kSlotAboveSurface = 1.1f;
constexpr float kPlatformHalfThickness = 0.4f;
constexpr Vec3 kParked{-1000, -1000, 0};  // where templates build their copies

// Spikes and rotten candy stand on the surface under their slot.
constexpr Vec2 kSpikeBox{0.8f, 0.45f};
constexpr Vec2 kRottenBox{0.6f, 0.45f};
constexpr float kRottenLookScale = 1.3f;
constexpr float kRottenLookBottom = 0.26f;  // from the canvas centre down to the sweet's lowest edge
// The dodge area: a column over the spikes from just above a standing character's head (1.4) up to
// the head of a character at the top of a jump from this lane (4.35 + 1.4), so walking through the
// spikes never counts as passing over them and every jump over them does.
constexpr float kDodgeBottomAboveSurface = 1.5f;
constexpr float kDodgeTopAboveSurface = 5.8f;
constexpr float kDodgeWidth = 0.5f;

// Rocks: circles of diameter 0.8 that come in resting on the lane's surface. A launch puts the rock
// 1.7 above its lane marker, so the marker sits that far under the rock's centre.
constexpr float kRockRadius = 0.4f;
constexpr float kRockMarkerBelowLane = RockGenerator::kIncomeHeight - kPlatformHalfThickness - kRockRadius;
// Where rocks come in, from the camera: past the right edge of the widest phone view (20:9 at
// half height 6.5 shows 14.4 units to each side), so a rock always rolls into view.
constexpr float kRockPointAhead = 15.5f;

// The water: a 26 x 10 sheet whose wavy top (waves of 2.6 units) is about 0.25 below the canvas
// top; its trigger starts a little lower still, so only a clear dunk counts.
constexpr Vec2 kWaterSheet{26.0f, 10.0f};
constexpr float kWavePeriod = 2.6f;
// The sheet is stretched across so that, shifted by up to half a wave, it still covers the widest
// view (2.5:1 at 12 units of height is 30 across): 39 units with waves every 3.9.
constexpr float kWaterStretch = 1.5f;
constexpr float kWaterTriggerBelowTop = 0.45f;
// Resting: the sheet's top well under the lowest view. Highest: the trigger's top just over the
// head of a character standing on the floor lane, and well under the first lane.
constexpr float kWaterRestTopBelowFloor = 3.6f;  // from the floor lane's surface
constexpr float kWaterMaxTriggerAboveFloor = 1.6f;

// Sorting orders of docs/art.md.
constexpr int kOrderSpike = 150;
constexpr int kOrderRock = 160;
constexpr int kOrderWater = 350;

constexpr int kWorlds = world_art::kWorlds;
constexpr int kLooks = 2;  // look-alike templates per hazard kind

// Owns the hazard templates for as long as the scene lives.
struct HazardTemplates : Component {
    std::vector<std::unique_ptr<Template>> templates;
};

// The tuning values every copy of a template starts with, carried by hidden holder objects so they
// come with the scene data ("SpikeValues", "RockHpValues", "RockMpValues", "RottenValues").
void copyValues(const SpikeController& from, SpikeController& to) {
    to.spikeType = from.spikeType;
    to.damageSize = from.damageSize;
    to.spikeEffectDmg = from.spikeEffectDmg;
    to.spikeEffectTimeSec = from.spikeEffectTimeSec;
}
void copyValues(const RockController& from, RockController& to) {
    to.rockType = from.rockType;
    to.damageSize = from.damageSize;
    to.exhaustSize = from.exhaustSize;
    to.rockEffectDmg = from.rockEffectDmg;
    to.rockEffectTimeSec = from.rockEffectTimeSec;
    to.rockMoveSpeed = from.rockMoveSpeed;
}
void copyValues(const RottenCandyController& from, RottenCandyController& to) {
    to.rottenEffectDmg = from.rottenEffectDmg;
    to.rottenEffectTimeSec = from.rottenEffectTimeSec;
    to.damageSize = from.damageSize;
    to.exhaustSize = from.exhaustSize;
}

class HazardsBuilder {
public:
    HazardsBuilder(Scene& s) : s_(s), kit_(s, s.service<ArtLibrary>()) {}

    void build() {
        store_ = s_.create("HazardTemplates").add<HazardTemplates>();
        values_ = &s_.create("HazardValues");
        values_->hide();
        floorY_ = s_.require("floorPlatformGenerator").position().y;
        world_ = s_.require("WorldManager").get<WorldManager>();
        spikes();
        rotten();
        rocks();
        water();
    }

private:
    template <class C>
    C* valueHolder(const char* name) {
        return s_.create(name, values_).add<C>();
    }

    Template* newTemplate(std::string name, std::function<void(SceneObject&)> build) {
        auto t = std::make_unique<Template>();
        t->name = std::move(name);
        t->build = std::move(build);
        store_->templates.push_back(std::move(t));
        return store_->templates.back().get();
    }

    ObjectsPooler* pool(const std::string& name, std::vector<const Template*> templates) {
        auto* p = s_.create(name).add<ObjectsPooler>();
        p->pooledObject = std::move(templates);
        return p;
    }

    // A hazard copy's root: parked, tagged, cleaned up behind the character, with its look on a
    // child at `lookOffset`.
    static void hazardRoot(SceneObject& root, const char* tag, SceneKit& kit, const std::string& sprite, int order,
                           Vec2 lookOffset) {
        root.tag = tag;
        root.setPosition(kParked);
        SceneObject& look = root.scene().create("Look", &root);
        look.setLocalPosition({lookOffset.x, lookOffset.y, 0});
        kit.addSprite(look, sprite, order);
        root.add<PlatformDestroyer>();
    }

    void spikes() {
        const SpikeController* values = valueHolder<SpikeController>("SpikeValues");
        for (int w = 0; w < kWorlds; ++w) {
            std::vector<const Template*> looks;
            for (int k = 0; k < kLooks; ++k) {
                const std::string sprite = world_art::hazard(w, "spikes_" + std::to_string(k));
                const std::string name = "spikes" + std::to_string(w) + std::to_string(k);
                looks.push_back(newTemplate(name, [kit = kit_, sprite, values](SceneObject& root) mutable {
                    const float centre = -kSlotAboveSurface + kSpikeBox.y / 2;
                    hazardRoot(root, "spike", kit, sprite, kOrderSpike, {0, centre});
                    auto* box = kit.addBox(root, kSpikeBox, true);
                    box->setOffset({0, centre});
                    copyValues(*values, *root.add<SpikeController>());

                    SceneObject& dodge = root.scene().create("DodgeArea", &root);
                    const float height = kDodgeTopAboveSurface - kDodgeBottomAboveSurface;
                    dodge.setLocalPosition({0, -kSlotAboveSurface + kDodgeBottomAboveSurface + height / 2, 0});
                    kit.addBox(dodge, {kDodgeWidth, height}, true);
                    dodge.add<DodgeSpikeController>();
                }));
            }
            world_->spikePoolers[size_t(w)] = pool("SpikePool" + std::to_string(w), looks);
        }
        s_.require("SpikeGenerator").get<SpikeGenerator>()->spikePool = world_->spikePoolers[0];
    }

    void rotten() {
        const RottenCandyController* values = valueHolder<RottenCandyController>("RottenValues");
        for (int w = 0; w < kWorlds; ++w) {
            std::vector<const Template*> looks;
            for (int k = 0; k < kLooks; ++k) {
                const std::string sprite = world_art::hazard(w, "rotten_" + std::to_string(k));
                const std::string name = "rotten" + std::to_string(w) + std::to_string(k);
                looks.push_back(newTemplate(name, [kit = kit_, sprite, values](SceneObject& root) mutable {
                    const float centre = -kSlotAboveSurface + kRottenBox.y / 2;
                    // Drawn larger than it hurts, so it reads at a glance among the scenery; the
                    // sweet's bottom (0.26 under the canvas centre) rests on the surface.
                    hazardRoot(root, "rotten", kit, sprite, kOrderSpike,
                               {0, -kSlotAboveSurface + kRottenLookBottom * kRottenLookScale});
                    root.findChild("Look")->setLocalScale({kRottenLookScale, kRottenLookScale});
                    kit.addBox(root, kRottenBox, true)->setOffset({0, centre});
                    copyValues(*values, *root.add<RottenCandyController>());
                }));
            }
            world_->rottenPoolers[size_t(w)] = pool("RottenPool" + std::to_string(w), looks);
        }
        s_.require("RottenCandyGenerator").get<RottenCandyGenerator>()->rottenPool = world_->rottenPoolers[0];
    }

    void rocks() {
        auto* gen = s_.require("RockGenerator").get<RockGenerator>();
        const char* kinds[2] = {"hp", "mp"};
        const char* holders[2] = {"RockHpValues", "RockMpValues"};
        const char* pools[2] = {"RockHpPool", "RockMpPool"};
        WorldManager::PerWorld<ObjectsPooler*>* perWorld[2] = {&world_->rockHpPoolers, &world_->rockMpPoolers};
        for (int kind = 0; kind < 2; ++kind) {
            const RockController* values = valueHolder<RockController>(holders[kind]);
            for (int w = 0; w < kWorlds; ++w) {
                std::vector<const Template*> looks;
                for (int k = 0; k < kLooks; ++k) {
                    const std::string sprite =
                        world_art::hazard(w, std::string("rock_") + kinds[kind] + "_" + std::to_string(k));
                    const std::string name = std::string("rock") + kinds[kind] + std::to_string(w) + std::to_string(k);
                    looks.push_back(newTemplate(name, [kit = kit_, sprite, values](SceneObject& root) mutable {
                        hazardRoot(root, "rock", kit, sprite, kOrderRock, {0, 0});
                        auto* body = root.add<Body2D>(BodyType::Dynamic);
                        body->setGravityScale(0);
                        body->setFixedRotation(true);
                        root.add<CircleCollider2D>(kRockRadius)->setTrigger(true);
                        copyValues(*values, *root.add<RockController>());
                    }));
                }
                (*perWorld[kind])[size_t(w)] = pool(pools[kind] + std::to_string(w), looks);
            }
            gen->rockPools[size_t(kind)] = (*perWorld[kind])[0];
        }
        const char* markers[3] = {"RockLanePos0", "RockLanePos1", "RockLanePos2"};
        const char* lanes[3] = {"floorPlatformGenerator", "firstPlatformGenerator", "secondPlatformGenerator"};
        for (int lane = 0; lane < 3; ++lane) {
            SceneObject& m = s_.create(markers[lane]);
            m.setPosition({0, s_.require(lanes[lane]).position().y - kRockMarkerBelowLane, 0});
            gen->platformPos[size_t(lane)] = &m;
        }
        SceneObject& point = s_.create("rockPoint", &s_.require("MainCamera"));
        point.setLocalPosition({kRockPointAhead, 0, 10});
        gen->rockPoint = &point;
    }

    void water() {
        SceneObject& w = s_.require("WaterController");
        auto* water = w.get<WaterController>();
        const float floorSurface = floorY_ + kPlatformHalfThickness;
        const float restCentre = floorSurface - kWaterRestTopBelowFloor - kWaterSheet.y / 2;
        const float maxCentre = floorSurface + kWaterMaxTriggerAboveFloor + kWaterTriggerBelowTop - kWaterSheet.y / 2;
        w.tag = "water";
        w.setPosition({s_.require("MainCamera").position().x, restCentre, 0});
        auto* body = w.add<Body2D>(BodyType::Dynamic);
        body->setGravityScale(0);
        body->setFixedRotation(true);
        auto* box = kit_.addBox(w, {kWaterSheet.x * kWaterStretch, kWaterSheet.y - kWaterTriggerBelowTop}, true);
        box->setOffset({0, -kWaterTriggerBelowTop / 2});

        SceneObject& top = s_.create("maxWater");
        top.setPosition({0, maxCentre, 0});
        water->maxWater = &top;

        // One look per world; the world's own is shown when the world is applied, world 0's until then.
        SceneObject& looks = s_.create("WaterLooks", &w);
        for (int world = 0; world < kWorlds; ++world) {
            SceneObject& look = s_.create("waterSprite" + std::to_string(world), &looks);
            kit_.addSprite(look, world_art::hazard(world, "water"), kOrderWater);
            look.setLocalScale({kWaterStretch, 1});
            look.setShown(world == 0);
            world_->waterSprites.push_back(&look);
        }
        water->waveLooks = &looks;
        water->wavePeriod = kWavePeriod * kWaterStretch;
    }

    Scene& s_;
    SceneKit kit_;
    HazardTemplates* store_ = nullptr;
    WorldManager* world_ = nullptr;
    SceneObject* values_ = nullptr;
    float floorY_ = 0;
};

}  // namespace

void buildHazards(Scene& scene, const AssemblyContext&) { HazardsBuilder(scene).build(); }

}  // namespace lm
