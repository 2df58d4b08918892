#include "app/scene/run_scene.h"

#include <array>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include "app/game_scene.h"
#include "app/scene/course_extras.h"
#include "app/scene/scene_kit.h"
#include "core/energy_manager.h"
#include "core/game_manager.h"
#include "core/health_manager.h"
#include "core/in_game_score_manager.h"
#include "core/player_controller.h"
#include "core/timer_ui_manager.h"
#include "course/candy_generator.h"
#include "course/coin_generator.h"
#include "course/env_controller.h"
#include "course/fall_platform_controller.h"
#include "course/floor_column.h"
#include "course/main_camera.h"
#include "course/medicine_generator.h"
#include "course/object_pooler.h"
#include "course/platform_destroyer.h"
#include "course/platform_detector_manager.h"
#include "course/platform_generator.h"
#include "course/powerup_generator.h"
#include "course/rain_snow_controller.h"
#include "course/rock_generator.h"
#include "course/rotten_candy_generator.h"
#include "course/spike_generator.h"
#include "course/taffy_generator.h"
#include "course/water_controller.h"
#include "course/world_manager.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/character_rig.h"
#include "platform/particle_emitter.h"
#include "platform/physics.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/animation_controller.h"
#include "progression/cloth_shop_menu.h"
#include "progression/cong_reward_menu.h"
#include "progression/mission_manager.h"
#include "progression/score_manager.h"
#include "progression/shop_run_manager.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"
#include "screens/pause_menu.h"
#include "screens/resume_menu.h"
#include "screens/revival_menu.h"
#include "screens/run_feedback.h"
#include "core/cooldown_face.h"

namespace lm {

namespace {

// ---- course geometry (world units)
// Platform centres of the three lanes; a platform is 0.8 thick, so its top is 0.4 higher.
constexpr float kLaneY[3] = {-3.4f, 0.1f, 3.6f};
constexpr float kPlatformThickness = 0.8f;
// The run starts at x 0, so the distance run (x times the meters per unit) starts at 0 m.
constexpr float kPlayerStartX = 0.0f;
// The character's box: feet 0.7 below its centre.
constexpr Vec2 kPlayerBox{0.8f, 1.4f};
constexpr float kPlayerStartY = kLaneY[0] + kPlatformThickness / 2 + kPlayerBox.y / 2 + 0.02f;
// 13 units of height: room for the three lanes with the floor lane's surface well above the
// action buttons, and the floor still in sight at the top of a double jump from it.
constexpr float kCameraOrthoSize = 6.5f;
constexpr float kCameraMinViewWidth = 19.2f;
// The character runs a third of the way across a 16:9 view (at x 628 of 1920), to the right of the
// HUD's bars in the top-left corner, so however high it jumps or glides, open parachute and all,
// it never goes under them; 15.5 units of course lie ahead of it.
constexpr Vec3 kCameraStart{kPlayerStartX + 4.0f, 1.4f, -10};
constexpr float kGenerationAhead = 15.0f;   // the generation point, from the camera
// The starting platform reaches from behind the left edge of the widest view (20:9 shows 14.4
// units to each side of the camera) to where the lanes start building.
constexpr float kStarterWidth = 30.0f;
constexpr float kStarterX = kPlayerStartX + 4.0f;
constexpr float kDestructionBehind = -17.0f;
constexpr float kDeathFloorY = -10.0f;
// The cake under the floor lane: its top behind the slab, down past the bottom of the view; the
// cliff faces sit 0.1 inside the slab's rounded ends.
constexpr float kColumnTopBelowCentre = 0.1f;
constexpr float kColumnInset = 0.1f;
constexpr int kColumnOrder = 5;
// The pit's depth behind the columns, from the floor lane's surface down, across any view.
constexpr Vec2 kPitDepthSprite{4.0f, 8.0f};
constexpr float kPitDepthAcross = 44.0f;
constexpr int kPitDepthOrder = -350;

// The five platform kinds of every world, from the easiest pool to the hardest; each world draws
// them in its own look (world<N>/platform_<look>).
struct PlatformKind {
    const char* templateName;
    const char* look;
    float width;
    bool falls;
};
constexpr PlatformKind kVery{"Very Plat", "platform_very", 16.0f, false};
constexpr PlatformKind kLong{"Long Plat", "platform_long", 9.0f, false};
constexpr PlatformKind kMedium{"Medium Plat", "platform_medium", 6.0f, false};
constexpr PlatformKind kShort{"Short Plat", "platform_short", 4.0f, false};
constexpr PlatformKind kFall{"Fall Platform", "platform_fall", 4.0f, true};
// The later worlds bring the falling platforms and the shorter cakes in sooner: the pool window
// opens pool by pool as a run goes on, so the order is the world's climb.
constexpr PlatformKind kWorldKinds[world_art::kWorlds][5] = {
    {kVery, kLong, kMedium, kShort, kFall},
    {kVery, kLong, kMedium, kShort, kFall},
    {kVery, kLong, kMedium, kFall, kShort},
    {kLong, kVery, kMedium, kShort, kFall},
    {kLong, kMedium, kVery, kFall, kShort},
};
constexpr int kWorlds = world_art::kWorlds;

// The weather rides ahead of the character, at the top of the view at the start of a run (the
// camera's centre plus its half height): the course streams past to the left, so the particles
// that reach the left of the view start further right. Rain starts just above the view and
// crosses it in about a second; snow falls too slowly for that, so it starts all over the view
// (its spawn box is as tall as the view), centred this far below the rain.
constexpr Vec2 kWeatherFromPlayer{11.0f, kCameraStart.y + kCameraOrthoSize + 0.6f - kPlayerStartY};
constexpr float kSnowBelowRain = 6.0f;

constexpr const char* kTimerWidgets[10] = {"spikeHpUIManager", "rockHpUIManager",  "rockMpUIManager",
                                           "rottenUIManager",  "magnetUIManager",  "shieldUIManager",
                                           "ghostUIManager",   "doublecoinUIManager", "nomanaUIManager",
                                           "sweetcandyUIManager"};

struct EffectSpec {
    const char* object;  // scene-object name
    const char* preset;  // assets/particles/<preset>.json
};
constexpr EffectSpec kPlayerEffects[] = {
    {"jumpDustPS", "jump_dust"},       {"runDustPS", "run_dust"},         {"fallDustPS", "landing_dust"},
    {"dropPS", "drop_trail"},          {"nomanaSP", "energy_aura"},       {"innerNomanaSP", "inner_energy_aura"},
    {"rockhphitPS", "rock_hit_health"}, {"rockmphitPS", "rock_hit_energy"}, {"waterdropPS", "rock_hit_energy"},
    {"magnetPS", "coin_sparkle"},      {"powerupPS", "powerup_explode"},  {"powerupExplodePS", "powerup_explode"},
    {"healPS", "coin_sparkle"},        {"manaPS", "coin_sparkle"},        {"bleedingPS", "rock_hit_health"},
    {"exhaustingPS", "rock_hit_energy"},
};

// Owns the course templates for as long as the scene lives.
struct TemplateStore : Component {
    std::vector<std::unique_ptr<Template>> templates;
};

template <class T>
T* addNamed(Scene& s, const char* name) {
    return s.create(name).add<T>();
}

// The world's own cake column, or Sugarbloom Hills' while the world has none drawn.
FloorColumn* addFloorColumn(SceneObject& platform, const SceneKit& kit, float width, int world) {
    auto* c = platform.add<FloorColumn>();
    auto look = [&](const char* stem) {
        const SpriteId own = kit.sprite(world_art::course(world, stem));
        return own >= 0 ? own : kit.sprite(world_art::course(0, stem));
    };
    c->body = look("floor_column");
    c->edge = look("floor_column_edge");
    c->width = width - 2 * kColumnInset;
    c->top = -kColumnTopBelowCentre;
    c->sortingOrder = kColumnOrder;
    return c;
}

// ---------------------------------------------------------------- builder

class RunSceneBuilder {
public:
    RunSceneBuilder(Scene& s, const AssemblyContext& ctx)
        : s_(s), ctx_(ctx), kit_(s, s.service<ArtLibrary>()) {}

    void build() {
        managers();
        sounds();
        camera();
        pools();
        generators();
        player();
        detectors();
        floors();
        weather();
        hud();
        buildMenus(s_, ctx_);
        wire();
        buildHazards(s_, ctx_);
        buildPickups(s_, ctx_);
        buildCharacterEffects(s_, ctx_);
    }

private:
    // ---- managers, in the order their scene starts must run
    void managers() {
        // First in every frame, so that the back key over it closes this panel and not the
        // screen it covers.
        addNamed<CongRewardMenu>(s_, "CongRewardMenu");
        mainMenu_ = addNamed<MainMenu>(s_, "MainMenu");
        mission_ = addNamed<MissionManager>(s_, "MissionManager");
        score_ = addNamed<ScoreManager>(s_, "ScoreManager");
        audio_ = addNamed<AudioManager>(s_, "AudioManager");
        inGame_ = addNamed<InGameScoreManager>(s_, "InGameScoreManager");
        pause_ = addNamed<PauseMenu>(s_, "PauseMenu");
        resume_ = addNamed<ResumeMenu>(s_, "ResumeMenu");
        revival_ = addNamed<RevivalMenu>(s_, "RevivalMenu");
        shopRun_ = addNamed<ShopRunManager>(s_, "ShopRunManager");
        world_ = addNamed<WorldManager>(s_, "WorldManager");
        addNamed<ClothShopMenu>(s_, "ClothShopMenu");
        game_ = addNamed<GameManager>(s_, "GameManager");
        addNamed<CoinGenerator>(s_, "CoinGenerator");
        addNamed<CandyGenerator>(s_, "CandyGenerator");
        addNamed<TaffyGenerator>(s_, "TaffyGenerator");
        addNamed<MedicineGenerator>(s_, "MedicineGenerator");
        addNamed<PowerupGenerator>(s_, "PowerupGenerator");
        addNamed<SpikeGenerator>(s_, "SpikeGenerator");
        addNamed<RottenCandyGenerator>(s_, "RottenCandyGenerator");
        addNamed<RockGenerator>(s_, "RockGenerator");
        addNamed<WaterController>(s_, "WaterController");
        for (const char* n : {"OneController", "TwoController", "ThreeController", "FourController", "FiveController",
                              "SixController"})
            envs_.push_back(addNamed<EnvController>(s_, n));
    }

    void sounds() {
        SceneObject& root = s_.create("Sounds");
        for (const auto& e : kSoundSources) {
            SceneObject& o = s_.create(e.object, &root);
            auto* src = o.add<AudioSource>(e.clip, e.loop);
            if (std::string(e.object) == "footstepSound") src->volume = 0.5f;
            if (std::string(e.object) == "WorldMusic") src->volume = 0.55f;
        }
    }

    void camera() {
        SceneObject& cam = s_.create("MainCamera");
        cam.setPosition(kCameraStart);
        auto* c = cam.add<Camera>();
        c->orthoSize = kCameraOrthoSize;
        // Narrow screens (4:3 tablets) see a little more above and below rather than losing the
        // room in front of and behind the character.
        c->minViewWidth = kCameraMinViewWidth;
        // The sky blue at the backdrop's top: a camera climbing above the backdrop sees more sky.
        c->background = world_art::sky(0);
        cam.add<CameraShaker>();
        camFollow_ = cam.add<MainCamera>();
        camera_ = &cam;

        SceneObject& backdrop = s_.create("Backdrop");
        backdrop.setPosition({kCameraStart.x, kCameraStart.y, 10});
        world_->objBGSprite = kit_.addSprite(backdrop, world_art::course(0, "backdrop"), -1000);
        for (int w = 0; w < kWorlds; ++w) {
            world_->BGSprites[size_t(w)] = kit_.sprite(world_art::course(w, "backdrop"));
            world_->skyColors[size_t(w)] = world_art::sky(w);
        }
        world_->skyCamera = c;
        backdrop.add<BGController>()->cameraTransform = &cam;
        scenery(cam);

        generationPoint_ = &s_.create("PlatformGenerationPoint", &cam);
        generationPoint_->setLocalPosition({kGenerationAhead, 0, 10});
        destructionPoint_ = &s_.create("PlatformDestructionPoint", &cam);
        destructionPoint_->setLocalPosition({kDestructionBehind, 0, 10});
        countDetector_ = &s_.create("PlatformCountDetector");
        countDetector_->setPosition({kPlayerStartX, 0, 0});
        ceiling_ = &s_.create("maxCameraTransform");
        // Above the second lane the camera follows every step, so jumps from it stay in view.
        ceiling_->setPosition({0, kLaneY[2] + 1.5f, 0});
    }

    // Six layers of scenery, far to near, each three 24-unit pieces that tile. A piece's object
    // sits at its right edge so that it is recycled only once it is wholly behind the clean-up
    // point.
    void scenery(SceneObject& cam) {
        static constexpr float kDrop[6] = {0.7f, 1.6f, 0.8f, 2.8f, 3.4f, 6.1f};
        static constexpr float kPieceWidth = 24.0f;
        std::vector<SpriteRenderer*>* renderers[6] = {&world_->objOneSprites,   &world_->objTwoSprites,
                                                      &world_->objThreeSprites, &world_->objFourSprites,
                                                      &world_->objFiveSprites,  &world_->objSixSprites};
        WorldManager::PerWorld<SpriteId>* pictures[6] = {&world_->oneSprites,   &world_->twoSprites,
                                                         &world_->threeSprites, &world_->fourSprites,
                                                         &world_->fiveSprites,  &world_->sixSprites};
        for (size_t i = 0; i < envs_.size(); ++i) {
            EnvController* env = envs_[i];
            SceneObject& layer = env->object();
            layer.setPosition({kCameraStart.x, kCameraStart.y - kDrop[i], 20});
            layer.add<Body2D>(BodyType::Kinematic)->setGravityScale(0);
            const std::string stem = "layer" + std::to_string(i + 1);
            for (int w = 0; w < kWorlds; ++w) (*pictures[i])[size_t(w)] = kit_.sprite(world_art::course(w, stem));
            for (int p = 0; p < 3; ++p) {
                SceneObject& piece = s_.create(layer.name() + "Piece" + std::to_string(p), &layer);
                piece.setLocalPosition({kPieceWidth * float(p - 1) + kPieceWidth / 2, 0, 0});
                SceneObject& look = s_.create("Look", &piece);
                look.setLocalPosition({-kPieceWidth / 2, 0, 0});
                // The layers nearest the course are faded so that platforms and hazards stand out.
                static constexpr float kAlpha[6] = {0.9f, 0.9f, 0.85f, 0.75f, 0.55f, 1.0f};
                SpriteRenderer* r = kit_.addSprite(look, world_art::course(0, stem), -900 + 100 * int(i));
                r->color = {1, 1, 1, kAlpha[i]};
                renderers[i]->push_back(r);
                env->envObjects.push_back(&piece);
            }
        }
        (void)cam;
    }

    // ---- platform templates and pools
    void pools() {
        auto* store = s_.create("CourseTemplates").add<TemplateStore>();
        for (int w = 0; w < kWorlds; ++w) {
            std::array<ObjectPooler*, 5> pools{};
            for (size_t i = 0; i < 5; ++i) {
                const PlatformKind& k = kWorldKinds[w][i];
                auto tmpl = std::make_unique<Template>();
                tmpl->name = k.templateName;
                SceneKit kit = kit_;
                tmpl->build = [kit, k, w, sprite = world_art::course(w, k.look)](SceneObject& root) mutable {
                    root.layer = layers::kGround;
                    root.setPosition({-1000, kLaneY[0], 0});
                    auto* body = root.add<Body2D>(BodyType::Static);
                    body->setFixedRotation(true);
                    auto* box = kit.addBox(root, {k.width, kPlatformThickness});
                    box->setFriction(0);
                    SceneObject& look = root.scene().create("Look", &root);
                    kit.addSprite(look, sprite, 10);
                    root.add<PlatformDestroyer>();
                    // A falling platform is a bridge over the pit: nothing holds it up.
                    if (k.falls)
                        root.add<FallPlatformController>()->fallPlatformGravity = 2.5f;
                    else
                        addFloorColumn(root, kit, k.width, w);
                };
                auto* pool = s_.create("Platform" + std::to_string(w) + "Pool" + std::to_string(i)).add<ObjectPooler>();
                pool->pooledObject = tmpl.get();
                store->templates.push_back(std::move(tmpl));
                pools[i] = pool;
            }
            world_->onePlatPool[size_t(w)] = pools[0];
            world_->twoPlatPool[size_t(w)] = pools[1];
            world_->threePlatPool[size_t(w)] = pools[2];
            world_->fourPlatPool[size_t(w)] = pools[3];
            world_->fivePlatPool[size_t(w)] = pools[4];
        }
    }

    void generators() {
        static constexpr const char* kNames[3] = {"floorPlatformGenerator", "firstPlatformGenerator",
                                                  "secondPlatformGenerator"};
        for (int lane = 0; lane < 3; ++lane) {
            SceneObject& o = s_.create(kNames[lane]);
            o.setPosition({kStarterX + kStarterWidth / 2, kLaneY[lane], 0});  // the starting platform's right end
            auto* g = o.add<PlatformGenerator>();
            g->generationPoint = generationPoint_;
            gens_[size_t(lane)] = g;
        }
        for (auto* g : gens_)
            for (auto* other : gens_) g->platformPos.push_back(&other->object());
    }

    // ---- the character
    void player() {
        SceneObject& p = s_.create("PlayerController");
        p.tag = "player";
        p.layer = layers::kPlayer;
        p.setPosition({kPlayerStartX, kPlayerStartY, 0});
        auto* body = p.add<Body2D>(BodyType::Dynamic);
        body->setFixedRotation(true);
        body->setGravityScale(3.0f);
        auto* box = kit_.addBox(p, kPlayerBox);
        box->setFriction(0);
        player_ = p.add<PlayerController>();

        SceneObject& look = s_.create("PlayerAnimator", &p);
        CharacterRig rig;
        if (const ArtLibrary* art = s_.service<ArtLibrary>()) rig = buildCharacterParts(look, *art);
        auto* anim = look.add<Animator>();
        look.add<AnimationController>();
        if (const ArtLibrary* art = s_.service<ArtLibrary>())
            anim->setDefinition(std::make_shared<AnimatorDef>(AnimatorDef::load(ctx_.assetDir / "anim" / "player.json", *art)));

        SceneObject& ground = s_.create("groundCheck", &p);
        ground.setLocalPosition({0, -kPlayerBox.y / 2, 0});
        SceneObject& dust = s_.create("dustPos", &p);
        dust.setLocalPosition({-0.2f, -kPlayerBox.y / 2, 0});
        SceneObject& chute = rig.parachute ? *rig.parachute : s_.create("parachuteObject", &p);
        chute.hide();
        SceneObject& shield = s_.create("shieldObject", &p);
        shield.hide();
        SceneObject& staff = s_.create("magicstaff", &p);
        staff.hide();
        SceneObject& death = s_.create("minimumToPlayDeathAnimation");
        death.setPosition({0, kLaneY[0] - 1.5f, 0});
        SceneObject& revive = s_.create("playerRevivalPose", camera_);
        revive.setLocalPosition({kPlayerStartX - kCameraStart.x, kLaneY[2] + 1.5f - kCameraStart.y, 10});
        SceneObject& ghostMin = s_.create("minForGhost");
        ghostMin.setPosition({0, kLaneY[0] + 1.0f, 0});
        SceneObject& ghostMax = s_.create("maxForGhost");
        ghostMax.setPosition({0, kLaneY[2] + 2.5f, 0});

        player_->groundLayer = layers::mask(layers::kGround);
        player_->groundCheck = &ground;
        player_->dustPos = &dust;
        player_->parachuteObject = &chute;
        player_->shieldObject = &shield;
        player_->magicstaff = &staff;
        player_->minimumToPlayDeathAnimation = &death;
        player_->playerRevivalPose = &revive;
        player_->minForGhost = &ghostMin;
        player_->maxForGhost = &ghostMax;

        const ArtLibrary* art = s_.service<ArtLibrary>();
        SceneObject& fx = s_.create("Effects");
        for (const auto& e : kPlayerEffects) {
            // The auras are drawn around the character and move with it; the rest are placed
            // where they happen.
            const bool aura = std::string(e.object).find("omanaSP") != std::string::npos;
            SceneObject& o = s_.create(e.object, aura ? &p : &fx);
            auto* ps = o.add<ParticleEmitter>();
            if (art) ps->apply(loadParticlePreset(ctx_.assetDir / "particles" / (std::string(e.preset) + ".json"), *art));
            ps->playOnActive = false;
            effects_[e.object] = ps;
        }
        player_->healPS = effects_["healPS"];
        player_->manaPS = effects_["manaPS"];
    }

    void detectors() {
        SceneObject& carrier = s_.create("PlatformDetectorController");
        carrier.layer = layers::kDetector;
        carrier.setPosition({kPlayerStartX, 0, 0});
        auto* body = carrier.add<Body2D>(BodyType::Dynamic);
        body->setGravityScale(0);
        body->setFixedRotation(true);
        carrier.add<PlatformDetectorController>();
        struct Spec {
            const char* name;
            int lane;
            float x;
        };
        static constexpr Spec kDetectors[] = {
            {"FloorDetectorStart", 0, 12.0f}, {"FirstDetectorStart", 1, 12.0f}, {"SecondDetectorStart", 2, 12.0f},
            {"FloorDetectorEnd", 0, -2.0f},   {"FirstDetectorEnd", 1, -2.0f},   {"FirstDetectorGenerator", 1, 20.0f},
        };
        for (const auto& d : kDetectors) {
            SceneObject& o = s_.create(d.name, &carrier);
            o.layer = layers::kDetector;
            o.setLocalPosition({d.x, kLaneY[d.lane], 0});
            kit_.addBox(o, {1.0f, 0.4f}, true);
            o.add<PlatformDetectorManager>()->platformLevel = d.lane;
        }
    }

    void floors() {
        SceneObject& deathFloor = s_.create("DeathFloor", camera_);
        deathFloor.tag = "deathfloor";
        deathFloor.setLocalPosition({0, kDeathFloorY - kCameraStart.y, 10});
        kit_.addBox(deathFloor, {80.0f, 1.0f});

        SceneObject& immune = s_.create("immuneFloor");
        immune.layer = layers::kGround;
        immune.setPosition({kCameraStart.x, kLaneY[0], 0});
        kit_.addBox(immune, {60.0f, kPlatformThickness})->setFriction(0);
        SceneObject& glass = s_.create("Look", &immune);
        auto* r = kit_.addSprite(glass, "world0/immune_floor", 0);
        r->color = {1, 1, 1, 0.55f};
        immune.hide();
        player_->immuneFloor = &immune;
        camFollow_->immuneFloor = &immune;
        camFollow_->maxCameraTransform = ceiling_;

        SceneObject& starter = s_.create("StarterPlatform");
        starter.layer = layers::kGround;
        starter.tag = "Floor";
        starter.setPosition({kStarterX, kLaneY[0], 0});
        kit_.addBox(starter, {kStarterWidth, kPlatformThickness})->setFriction(0);
        // One look per world; the world's own is shown when the world is applied, world 0's until then.
        // Each stands on its world's cake column.
        for (int w = 0; w < kWorlds; ++w) {
            SceneObject& look = s_.create("starterPlatsSprite" + std::to_string(w), &starter);
            kit_.addSprite(look, world_art::course(w, "starter_platform"), 10);
            addFloorColumn(look, kit_, kStarterWidth, w)->lane = &starter;
            look.setShown(w == 0);
            world_->starterPlatsSprites.push_back(&look);
        }

        SceneObject& pit = s_.create("PitDepth");
        pit.setPosition({kCameraStart.x, kLaneY[0] + kPlatformThickness / 2 - kPitDepthSprite.y / 2, 15});
        pit.setLocalScale({kPitDepthAcross / kPitDepthSprite.x, 1});
        kit_.addSprite(pit, "world0/pit_depth", kPitDepthOrder);
        pit.add<BGController>()->cameraTransform = camera_;
    }

    // ---- rain and snow, both stopped until a world with weather is applied
    void weather() {
        SceneObject& o = s_.create("RainSnowController");
        o.setPosition({kPlayerStartX + kWeatherFromPlayer.x, kPlayerStartY + kWeatherFromPlayer.y, 0});
        auto* weather = o.add<RainSnowController>();
        const ArtLibrary* art = s_.service<ArtLibrary>();
        auto emitter = [&](const char* name, const char* preset, float y) {
            SceneObject& e = s_.create(name, &o);
            e.setLocalPosition({0, y, 0});
            auto* ps = e.add<ParticleEmitter>();
            if (art) ps->apply(loadParticlePreset(ctx_.assetDir / "particles" / (std::string(preset) + ".json"), *art));
            ps->playOnActive = false;
            e.hide();
            return ps;
        };
        weather->rainPS = emitter("rainPS", "rain", 0);
        weather->snowPs = emitter("snowPs", "snow", -kSnowBelowRain);
    }

    // ---- heads-up display
    void hud() {
        // The flash of a hit and the dimming after a death lie over the world and under every
        // widget, so they are made first.
        UiImage* flash = kit_.image("hitFlashUI", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0}, "hud/hit_vignette");
        flash->preserveAspect = false;
        flash->raycastTarget = false;
        flash->object().hide();
        hitFlash_ = flash;

        SceneObject& controls = kit_.panel("controlUI", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
        // Two thumbs: drop and parachute in the bottom-left corner, behind the character; jump and
        // dash in the bottom-right one. All four sit low, under the floor lane's surface on a 16:9
        // screen, so the course coming in from the right stays in view; they are see-through.
        struct ActionButton {
            const char* name;
            const char* sprite;
            VirtualButton vb;
            UiAnchor corner;
            Vec2 pos;  // from the corner to the button's centre, y up
            float size;
        };
        const ActionButton kButtons[4] = {
            {"jumpBtn", "hud/btn_jump_one", VirtualButton::Jump, UiAnchor::BottomRight, {-110, 105}, 175},
            {"dropBtn", "hud/btn_drop", VirtualButton::Drop, UiAnchor::BottomLeft, {100, 100}, 160},
            {"dashBtn", "hud/btn_dash", VirtualButton::Dash, UiAnchor::BottomRight, {-295, 92}, 150},
            {"parachuteBtn", "hud/btn_parachute", VirtualButton::Parachute, UiAnchor::BottomLeft, {100, 275}, 160},
        };
        constexpr float kButtonAlpha = 0.75f;
        UiButton* buttons[4] = {};
        SceneObject* noMana[4] = {};
        for (int i = 0; i < 4; ++i) {
            const ActionButton& a = kButtons[i];
            UiButton* b = kit_.button(a.name, &controls, a.corner, a.pos, {a.size, a.size}, a.sprite,
                                      std::string("PlayerController.") + a.name, [] {});
            b->virtualButton = a.vb;
            if (auto* img = b->object().get<UiImage>()) img->color = Color::transparent(kButtonAlpha);
            buttons[i] = b;
            UiImage* nm = kit_.image(std::string(a.name) + "NoMana", &b->object(), UiAnchor::TopRight, {-14, -14},
                                     {64, 64}, "hud/no_energy");
            nm->raycastTarget = false;
            nm->object().hide();
            noMana[i] = &nm->object();
        }
        player_->jumpBtn = buttons[0];
        player_->dropBtn = buttons[1];
        player_->dashBtn = buttons[2];
        player_->parachuteBtn = buttons[3];
        player_->jumpNoMana = noMana[0];
        player_->dropNoMana = noMana[1];
        player_->dashNoMana = noMana[2];
        player_->parachuteNoMana = noMana[3];
        player_->jumpOneSprite = kit_.sprite("hud/btn_jump_one");
        player_->jumpTwoSprite = kit_.sprite("hud/btn_jump_two");
        player_->dropSprite = kit_.sprite("hud/btn_drop");
        player_->dropInstSprite = kit_.sprite("hud/btn_drop_inst");
        player_->parachuteSprite = kit_.sprite("hud/btn_parachute");
        player_->parachuteActiveSprite = kit_.sprite("hud/btn_parachute_active");
        if (auto* img = buttons[2]->object().get<UiImage>()) img->color = Color::transparent(0.549f);
        // While the dash cools down its button fades almost away; its face comes back round the
        // dial as the cooldown runs, with the seconds left on it.
        UiImage* face = kit_.image("dashCooldownFace", &buttons[2]->object(), UiAnchor::Stretch, {0, 0}, {0, 0},
                                   "hud/btn_dash");
        face->preserveAspect = false;
        face->raycastTarget = false;
        face->fillMethod = UiFillMethod::Radial;
        face->color = Color::transparent(0.8f);
        buttons[2]->object().add<CooldownFace>()->face = face;
        face->object().hide();
        UiText* cd = kit_.text("dashCDSecTimerText", &buttons[2]->object(), UiAnchor::Center, {0, 0}, {150, 150}, "",
                               72, {1, 1, 1, 1});
        cd->outlineWidth = 7;
        player_->dashCDSecTimerText = cd;
        controls.hide();

        SceneObject& bars = kit_.panel("playerBars", nullptr, UiAnchor::TopLeft, {24, -28}, {600, 160});
        bars.get<UiRect>()->pivot = {0, 1};
        bar(bars, "Health", 0, "hud/bar_fill_health", "hud/icon_health", health_);
        bar(bars, "Energy", 1, "hud/bar_fill_energy", "hud/icon_energy", energy_);
        bars.hide();

        SceneObject& counters = kit_.panel("scoreInGame", nullptr, UiAnchor::Top, {0, -40}, {400, 140});
        counters.get<UiRect>()->pivot = {0.5f, 1};
        UiButton* pauseBtn = kit_.button("pauseBtn", &counters, UiAnchor::Center, {0, 0}, {130, 130}, "hud/btn_pause",
                                         "PlayerController.pauseRun", [p = player_] { p->pauseRun(); });
        pauseBtn->object().hide();
        inGame_->pauseBtn = &pauseBtn->object();
        counters.hide();

        game_->controlUI = &controls;
        game_->playerBars = &bars;
        game_->scoreInGame = &counters;

        SceneObject& timers = kit_.panel("TimerWidgets", nullptr, UiAnchor::TopLeft, {40, -210}, {900, 140});
        timers.get<UiRect>()->pivot = {0, 1};
        for (int i = 0; i < 10; ++i) {
            SceneObject& t = kit_.panel(kTimerWidgets[i], &timers, UiAnchor::Left, {70.0f + 140.0f * float(i % 6), 0},
                                        {130, 130});
            t.add<TimerUIManager>();
            t.hide();
        }
    }

    void bar(SceneObject& parent, const std::string& stem, int row, const char* fillSprite, const char* iconSprite,
             BarManager*& out) {
        // Two compact rows at the top left, so a character high in the air stays clear of them.
        const float y = kHudBarRowY[row];
        SceneObject& frame = kit_.panel(stem + "Bar", &parent, UiAnchor::TopLeft, {265, y}, {420, 60});
        UiImage* back = frame.add<UiImage>();
        back->sprite = kit_.sprite("hud/bar_frame");
        back->raycastTarget = false;
        UiImage* fill = kit_.image(stem + "Fill", &frame, UiAnchor::Stretch, {0, 0}, {-21, -19}, fillSprite);
        fill->preserveAspect = false;
        fill->fillMethod = UiFillMethod::Horizontal;
        fill->setFillAmount(0);
        fill->raycastTarget = false;
        UiText* number = kit_.text(stem + "Text", &frame, UiAnchor::Center, {0, 0}, {340, 56}, "0", 34);
        UiImage* icon = kit_.image(stem + "Icon", &parent, UiAnchor::TopLeft, {50, y}, {78, 78}, iconSprite);
        icon->raycastTarget = false;
        SceneObject& mgrObj = s_.create(row == 0 ? "HealthManager" : "EnergyManager");
        if (row == 0) {
            auto* h = mgrObj.add<HealthManager>();
            h->bleedingObject = effects_["bleedingPS"];
            out = h;
        } else {
            auto* e = mgrObj.add<EnergyManager>();
            e->exhaustingObject = effects_["exhaustingPS"];
            out = e;
        }
        out->content = fill;
        out->contentText = number;
    }

    void wire() {
        game_->platformGeneratorPos = {&gens_[0]->object(), &gens_[1]->object(), &gens_[2]->object()};
        (void)effects_;
    }

    Scene& s_;
    const AssemblyContext& ctx_;
    SceneKit kit_;
    MainMenu* mainMenu_ = nullptr;
    MissionManager* mission_ = nullptr;
    ScoreManager* score_ = nullptr;
    AudioManager* audio_ = nullptr;
    InGameScoreManager* inGame_ = nullptr;
    PauseMenu* pause_ = nullptr;
    ResumeMenu* resume_ = nullptr;
    RevivalMenu* revival_ = nullptr;
    ShopRunManager* shopRun_ = nullptr;
    WorldManager* world_ = nullptr;
    GameManager* game_ = nullptr;
    PlayerController* player_ = nullptr;
    MainCamera* camFollow_ = nullptr;
    BarManager* health_ = nullptr;
    BarManager* energy_ = nullptr;
    SceneObject* camera_ = nullptr;
    SceneObject* generationPoint_ = nullptr;
    SceneObject* destructionPoint_ = nullptr;
    SceneObject* countDetector_ = nullptr;
    SceneObject* ceiling_ = nullptr;
    UiImage* hitFlash_ = nullptr;
    std::array<PlatformGenerator*, 3> gens_{};
    std::vector<EnvController*> envs_;
    std::map<std::string, ParticleEmitter*> effects_;
};

}  // namespace

void buildRunScene(Scene& scene, const AssemblyContext& context) { RunSceneBuilder(scene, context).build(); }

}  // namespace lm
