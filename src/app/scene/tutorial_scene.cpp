/*
 * Builds the tutorial's course, character, buttons, lessons and screens, then links them to the
 * main menu that is already in the scene. Slabs are the lanes' look and carriers are what the
 * character stands on; the controllers on them get their references here. The steps of build()
 * leave pointers in the builder's fields, later steps read them, and wire() hands them to the
 * components. Button callbacks copy those pointers, because the builder itself is gone once
 * build() returns. Screens, lessons and action buttons start hidden, and the camera starts
 * disabled.
 */
#include "app/scene/tutorial_scene.h"

#include <array>
#include <memory>
#include <string>

#include "app/game_scene.h"
#include "app/scene/menu_kit.h"
#include "app/scene/scene_kit.h"
#include "course/floor_column.h"
#include "platform/animator.h"
#include "platform/body2d.h"
#include "platform/camera.h"
#include "platform/character_rig.h"
#include "platform/collider2d.h"
#include "platform/particle_emitter.h"
#include "platform/presentation.h"
#include "platform/sprite_renderer.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"
#include "tutorial/game_manager_tut.h"
#include "tutorial/main_camera_tut.h"
#include "tutorial/plats_tut.h"
#include "tutorial/player_controller_tut.h"
#include "tutorial/tutorial_dialog.h"
#include "tutorial/tutorial_menu.h"

namespace lm {

namespace {

using namespace menu_style;

// ---- the course (world units). It lies far above the run's course, so neither touches the
// other; its heights count from kOrigin as the run's count from 0.
constexpr float kOrigin = 500.0f;
// The lanes are 3.5 apart, so in the world their centres lie at 496.6, 500.1 and 503.6.
constexpr float kLaneY[3] = {-3.4f, 0.1f, 3.6f};  // lane centres from the origin, as in the run
constexpr float kSlab = 0.8f;                     // a platform's thickness
constexpr Vec2 kPlayerBox{0.8f, 1.4f};
// 500 - 3.4 + 0.4 + 0.7 + 0.02 = 497.72 for the centre of the character. The feet are then at
// 497.02, just above the floor lane's top at 497.0, so the two boxes do not overlap at the start.
constexpr float kPlayerStartY = kOrigin + kLaneY[0] + kSlab / 2 + kPlayerBox.y / 2 + 0.02f;
constexpr Vec3 kCameraStart{4.0f, kOrigin + 1.4f, -10};
constexpr float kCameraOrthoSize = 6.5f;
constexpr float kCameraMinViewWidth = 19.2f;
// Measured from the camera's centre. In the narrowest view, 19.2 wide, the right edge is 9.6 away,
// so this point lies 5.4 beyond it.
constexpr float kGenerationAhead = 15.0f;
// Three slabs per lane, end to end; the carrier's box is wider than any view.
constexpr float kSlabWidth = 21.0f;
constexpr float kCarrierWidth = 60.0f;
constexpr float kStarterArtWidth = 30.0f;  // the starting platform's art, narrowed to a slab

// Used for a lane's slabs and for its carrier alike, so both answer to the same tag.
constexpr const char* kLaneTags[3] = {"Floor", "First", "Second"};
constexpr const char* kLaneStems[3] = {"Floor", "First", "Second"};

// ---- the action buttons, where the run has them
struct ActionSpec {
    const char* name;    // scene object
    // A label bound together with the callback. It does not choose the function: controls() picks
    // that by the entry's index.
    const char* handler;
    const char* sprite;
    const char* hint;    // the hint's object, as the lessons name it
    const char* key;     // the keyboard key that taps it
    UiAnchor corner;
    Vec2 pos;
    float size;
};
// The order is fixed: jump, drop, dash, parachute. controls() picks click functions and assigns
// the buttons by index, and wire() does the same with the hints, so a reordered table would give a
// button another one's action.
constexpr ActionSpec kActions[4] = {
    {"tutJumpBtn", "PlayerControllerTut.jumpBtnClick", "hud/btn_jump_one", "jumpPS", "C", UiAnchor::BottomRight,
     {-110, 105}, 175},
    {"tutDropBtn", "PlayerControllerTut.dropBtnClick", "hud/btn_drop", "dropPS", "X", UiAnchor::BottomLeft,
     {100, 100}, 160},
    {"tutDashBtn", "PlayerControllerTut.dashBtnClick", "hud/btn_dash", "dashPS", "D", UiAnchor::BottomRight,
     {-295, 92}, 150},
    {"tutParachuteBtn", "PlayerControllerTut.parachuteBtnClick", "hud/btn_parachute", "parachutePS", "F",
     UiAnchor::BottomLeft, {100, 275}, 160},
};

// A lesson's card: high on the right, clear of the character (a third of the way across) and of
// the buttons in the bottom corners.
constexpr Vec2 kLessonCardPos{400, 318};
constexpr Vec2 kLessonCardSize{1060, 236};
constexpr float kMessageSize = 44;

// Used once and then dropped. The raw pointers it gathers are to objects and components made
// through the scene, and it deletes none of them.
class TutorialBuilder : MenuKit {
public:
    TutorialBuilder(Scene& s, const AssemblyContext& ctx) : MenuKit(s), s_(s), ctx_(ctx) {}

    // The order matters. Callbacks copy player_, menu_ and pause_ when a button is made, so
    // managers() and player() must come before the screens, or null would be copied. lanes() needs
    // the generation point from camera(), and wire() needs everything before it.
    void build() {
        // The audio manager and the main menu must already be in the scene, so the tutorial is
        // built after them.
        audio_ = s_.require("AudioManager").get<AudioManager>();
        mainMenu_ = s_.require("MainMenu").get<MainMenu>();
        all_ = &s_.create("TutorialAll");
        managers();
        camera();
        lanes();
        player();
        controls();
        lessons();
        pauseScreen();
        startScreen();
        wire();
        door();
        // The game going to the background (or its window minimised) pauses the tutorial too.
        if (Presentation* p = s_.service<Presentation>())
            p->onAppPause = [run = p->onAppPause, tut = player_] {
                // The handler that was there before is copied into the capture before the
                // assignment replaces it, so the run still gets its pause. An empty one is
                // skipped, since calling it would throw.
                if (run) run();
                // This is called on every app pause, whether or not the tutorial is being played,
                // so pauseRun() has to cope with both.
                tut->pauseRun();
            };
    }

private:
    // The two menus have no parent, unlike the game manager, so hiding TutorialAll does not hide
    // them with it.
    void managers() {
        game_ = s_.create("GameManagerTut", all_).add<GameManagerTut>();
        menu_ = s_.create("TutorialMenu").add<TutorialMenu>();
        pause_ = s_.create("TutorialPauseMenu").add<TutorialPauseMenu>();
    }

    // ---------------------------------------------------------------- the course

    void camera() {
        SceneObject& cam = s_.create("MainCameraTut", all_);
        cam.setPosition(kCameraStart);
        camera_ = cam.add<Camera>();
        camera_->orthoSize = kCameraOrthoSize;
        camera_->minViewWidth = kCameraMinViewWidth;
        camera_->background = world_art::sky(0);
        camera_->enabled = false;  // the title screen's door switches to it
        follow_ = cam.add<MainCameraTut>();
        // Gives the follower the height the course counts from, since its lanes are laid out
        // around 500 and not 0.
        follow_->courseOriginY = kOrigin;
        generationPoint_ = &s_.create("TutGenerationPoint", &cam);
        // The local z of 10 cancels the camera's -10, so the point starts at (19, 501.4, 0), in
        // the plane of the slabs. As the camera's child it moves along with it.
        generationPoint_->setLocalPosition({kGenerationAhead, 0, 10});
        SceneObject& ceiling = s_.create("maxCameraTransformTut", all_);
        // 500 + 3.6 + 1.5 = 505.1, which is 1.5 above the centre of the top lane.
        ceiling.setPosition({0, kOrigin + kLaneY[2] + 1.5f, 0});
        follow_->maxCameraTransform = &ceiling;

        // Sugarbloom Hills' sky and its far hills, which go along with the camera.
        SceneObject& backdrop = s_.create("BackdropTut", all_);
        backdrop.setPosition({kCameraStart.x, kCameraStart.y, 10});
        // The lowest sorting order in this scene: the hills run from -900 to -600 and the slabs
        // are at 10, so the sky stays behind both.
        kit_.addSprite(backdrop, world_art::course(0, "backdrop"), -1000);
        backdrop.add<BGControllerTut>();
        static constexpr float kDrop[4] = {0.7f, 1.6f, 0.8f, 2.8f};
        static constexpr float kAlpha[4] = {0.9f, 0.9f, 0.85f, 0.75f};
        for (int i = 0; i < 4; ++i)
            for (int piece = 0; piece < 2; ++piece) {
                SceneObject& o = s_.create("TutLayer" + std::to_string(i + 1) + "_" + std::to_string(piece), &backdrop);
                // Two pieces of each layer stand side by side with their centres 24 apart, at -12
                // and 12 from the backdrop's middle.
                o.setLocalPosition({piece == 0 ? -12.0f : 12.0f, -kDrop[i], 0});
                // Layer 1 sorts at -900 and layer 4 at -600, so a higher number is drawn in front
                // of a lower one.
                SpriteRenderer* r = kit_.addSprite(o, world_art::course(0, "layer" + std::to_string(i + 1)), -900 + 100 * i);
                r->color = Color::transparent(kAlpha[i]);
            }
    }

    // Each lane is split in two. The slabs get sprites but no colliders, and the carrier gets a
    // collider but no sprite, so moving slabs about does not disturb what the character stands on.
    void lanes() {
        for (int lane = 0; lane < 3; ++lane) {
            const float y = kOrigin + kLaneY[lane];
            const std::string stem = kLaneStems[lane];
            // The lane's object: its placer and its three slabs.
            SceneObject& root = s_.create("Tut" + stem + "Lane", all_);
            SceneObject& placer = s_.create("platsTut" + stem, &root);
            // Starts at x = 21, the centre of the rightmost slab, so the placer's position agrees
            // with the slabs already laid.
            placer.setPosition({kSlabWidth, y, 0});
            auto* gen = placer.add<PlatsTutGenerator>();
            gen->generationPoint = generationPoint_;
            for (int k = 0; k < 3; ++k) {
                SceneObject& slab = s_.create("Tut" + stem + "Slab" + std::to_string(k), &root);
                slab.tag = kLaneTags[lane];
                // The centres are at -21, 0 and 21. With slabs 21 wide the lane covers -31.5 to
                // 31.5 without a gap.
                slab.setPosition({kSlabWidth * float(k - 1), y, 0});
                SceneObject& look = s_.create("Look", &slab);
                // 21 / 30 = 0.7, which narrows the art to one slab. The scale is on a child object
                // so that it does not also narrow the column added to the slab itself.
                look.setLocalScale({kSlabWidth / kStarterArtWidth, 1});
                kit_.addSprite(look, world_art::course(0, "starter_platform"), 10);
                // Only the lowest lane has ground under it; the upper two are left floating.
                if (lane == 0) {
                    auto* column = slab.add<FloorColumn>();
                    column->body = kit_.sprite(world_art::course(0, "floor_column"));
                    // The slabs stand end to end: one cake under all of them, with no cliffs.
                    column->width = kSlabWidth + 0.6f;
                    column->top = -0.1f;
                }
                // The list runs from left to right, in the order the slabs stand.
                gen->platsObjects.push_back(&slab);
            }
            // The carrier: a solid box the length of any view that goes along under the character.
            SceneObject& carrier = s_.create("platsTutCo" + stem, all_);
            // The layer that the character's groundLayer mask selects. On another layer the
            // carrier would not match that mask.
            carrier.layer = layers::kGround;
            carrier.tag = kLaneTags[lane];
            carrier.setPosition({0, y, 0});
            // A kinematic body moves by the velocity or position it is given and is not pushed by
            // the character's weight, so the lane keeps its height.
            auto* body = carrier.add<Body2D>(BodyType::Kinematic);
            body->setGravityScale(0);
            body->setFixedRotation(true);
            auto* box = kit_.addBox(carrier, {kCarrierWidth, kSlab});
            // The character's box has no friction either, so the carrier's sliding does not drag
            // the character along or slow it.
            box->setFriction(0);
            auto* co = carrier.add<PlatsTutController>();
            co->laneCollider = box;
            // For the floor lane this is 496.6 + 0.4 = 497.0, the surface the feet rest on.
            co->laneTop = y + kSlab / 2;
            // The distance from the character's centre down to its feet, 0.7. With laneTop it lets
            // the controller compare the feet with the surface.
            co->playerFeet = kPlayerBox.y / 2;
            carriers_[size_t(lane)] = co;
            placers_[size_t(lane)] = gen;
            laneRoots_[size_t(lane)] = &root;
            laneBoxes_[size_t(lane)] = box;
            // Only the floor lane is there until a lesson needs the others.
            if (lane > 0) {
                // Hiding the root covers the placer and the slabs. The carrier hangs from
                // TutorialAll instead, so its box has to be switched off separately or an unseen
                // lane would still be solid.
                root.hide();
                box->setEnabled(false);
            }
        }
    }

    void player() {
        SceneObject& p = s_.create("PlayerControllerTut", all_);
        p.tag = "player";
        p.layer = layers::kPlayer;
        p.setPosition({0, kPlayerStartY, 0});
        body_ = p.add<Body2D>(BodyType::Dynamic);
        // Without this, contacts could tip the box over and carry the ground check away from the
        // underside.
        body_->setFixedRotation(true);
        body_->setGravityScale(3.0f);
        kit_.addBox(p, kPlayerBox)->setFriction(0);
        player_ = p.add<PlayerControllerTut>();

        SceneObject& look = s_.create("PlayerAnimatorTut", &p);
        CharacterRig rig;
        const ArtLibrary* art = s_.service<ArtLibrary>();
        // Without an art library the rig stays empty and the animator and burst get no data, but
        // their objects are still made, so the controller's references below are set either way.
        if (art) rig = buildCharacterParts(look, *art);
        // The tutorial's character wears nothing over its own look.
        for (SceneObject* o : {rig.hat, rig.mask, rig.charm})
            if (o) o->hide();
        auto* anim = look.add<Animator>();
        if (art)
            anim->setDefinition(
                std::make_shared<AnimatorDef>(AnimatorDef::load(ctx_.assetDir / "anim" / "player.json", *art)));
        SceneObject& ground = s_.create("groundCheckTut", &p);
        // Sits 0.7 below the centre, on the bottom edge of the character's box.
        ground.setLocalPosition({0, -kPlayerBox.y / 2, 0});
        // If the rig brings no parachute, an empty object takes its place, so parachuteObject
        // always points at something that can be shown and hidden.
        SceneObject& chute = rig.parachute ? *rig.parachute : s_.create("parachuteObjectTut", &p);
        chute.hide();
        SceneObject& burst = s_.create("powerupExplodeTutPS", &p);
        auto* ps = burst.add<ParticleEmitter>();
        if (art) ps->apply(loadParticlePreset(ctx_.assetDir / "particles" / "powerup_explode.json", *art));
        // Keeps the burst from going off merely because its object becomes active; it waits to be
        // played.
        ps->playOnActive = false;

        player_->playerAnimatorTut = anim;
        player_->groundCheck = &ground;
        // Layer 8 becomes the bit 1 << 8 = 256. The field takes a mask, not the layer's number.
        player_->groundLayer = layers::mask(layers::kGround);
        player_->parachuteObject = &chute;
        player_->powerupExplodeTutPS = ps;
    }

    // ---------------------------------------------------------------- the action buttons

    // A key's cap with its letter, for the keyboard's way of doing the same.
    SceneObject& keyCap(const std::string& name, SceneObject& parent, UiAnchor a, Vec2 pos, float size,
                        std::string_view key, UiText** textOut = nullptr) {
        UiImage* cap = picture(name, &parent, a, pos, {size, size}, "ui/key_cap");
        // The letter scales with the cap: a 64 pixel cap gets 32 pixel type raised by about 4, and
        // a 100 pixel cap gets 50 pixel type raised by 6.
        UiText* t = ink(name + "Text", &cap->object(), UiAnchor::Center, {0, size * 0.06f}, {size, size * 0.7f}, key,
                        size * 0.5f);
        t->wrap = false;
        // Handed out for caps whose letter is filled in later, as in the lessons.
        if (textOut) *textOut = t;
        // The menu keeps one list of the things that concern only the keyboard, so they can be
        // handled together. menu_ must exist before the first cap is made.
        menu_->keyHints.push_back(&cap->object());
        return cap->object();
    }

    void controls() {
        SceneObject& ui = kit_.panel("tutorialControlUI", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
        UiButton* buttons[4] = {};
        for (int i = 0; i < 4; ++i) {
            const ActionSpec& a = kActions[i];
            // Picks the member function by index, in the order of kActions. The last branch takes
            // whatever is not 0, 1 or 2, so a fifth entry would get the parachute's click.
            void (PlayerControllerTut::*click)() = i == 0   ? &PlayerControllerTut::jumpBtnClick
                                                   : i == 1 ? &PlayerControllerTut::dropBtnClick
                                                   : i == 2 ? &PlayerControllerTut::dashBtnClick
                                                            : &PlayerControllerTut::parachuteBtnClick;
            UiButton* b = kit_.button(a.name, &ui, a.corner, a.pos, {a.size, a.size}, a.sprite, a.handler,
                                      [p = player_, click] { (p->*click)(); });
            // A glowing ring round the button while a lesson waits for it.
            UiImage* glow = picture(a.hint, &b->object(), UiAnchor::Center, {0, 0}, {a.size * 1.5f, a.size * 1.5f},
                                    "ui/hint_ring");
            // The ring is a child of the button, so it cannot be seen while the button is hidden,
            // even after the ring itself is shown.
            glow->object().add<TutorialHint>();
            glow->object().hide();
            hints_[size_t(i)] = &glow->object();
            // The key's cap on the button's inner top corner, clear of the screen's edge.
            const bool left = a.corner == UiAnchor::BottomLeft;
            keyCap(std::string(a.name) + "Key", b->object(), left ? UiAnchor::TopRight : UiAnchor::TopLeft,
                   {left ? -8.0f : 8.0f, -8}, 64, a.key);
            // Two separate switches: a button has to be both shown and made interactable before it
            // can be used.
            b->setInteractable(false);
            b->object().hide();
            buttons[i] = b;
        }
        player_->jumpBtn = buttons[0];
        player_->dropBtn = buttons[1];
        player_->dashBtn = buttons[2];
        player_->parachuteBtn = buttons[3];
        // Ids are looked up once here, so the controller can change a button's picture without
        // asking the art library for it.
        player_->jumpOneSprite = kit_.sprite("hud/btn_jump_one");
        player_->jumpTwoSprite = kit_.sprite("hud/btn_jump_two");
        player_->dropSprite = kit_.sprite("hud/btn_drop");
        player_->dropInstSprite = kit_.sprite("hud/btn_drop_inst");
        // Not one of kActions, so it is neither hidden nor disabled by itself; it appears as soon
        // as the control panel does.
        kit_.button("tutPauseBtn", &ui, UiAnchor::TopLeft, {100, -100}, {120, 120}, "hud/btn_pause",
                    "PlayerControllerTut.pauseRun", [p = player_] { p->pauseRun(); });
        ui.hide();
        controlUI_ = &ui;
    }

    // ---------------------------------------------------------------- the dialogs

    SceneObject& lesson(const char* name, bool withAction) {
        SceneObject& dialog = kit_.panel(name, nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
        auto* d = dialog.add<TutorialDialog>();
        SceneObject& c = card(std::string(name) + "Card", dialog, kLessonCardPos, kLessonCardSize, true, "");
        // Found by name: card() is expected to make a child called after the card plus "Title".
        // The result is used without a test, so a change to that naming has to be made here too.
        d->titleText = c.findChild(std::string(name) + "CardTitle")->get<UiText>();
        // With an action the text spans -510 to 180, the picture 210 to 340, "or" 340 to 410 and
        // the key 405 to 505, all within the card's half width of 530. Without one the text is
        // centred and 960 wide.
        const float messageX = withAction ? -165 : 0, messageW = withAction ? 690 : 960;
        d->messageText = ink(std::string(name) + "Message", &c, UiAnchor::Center, {messageX, -14}, {messageW, 150}, "",
                             kMessageSize);
        if (withAction) {
            d->buttonPicture = picture(std::string(name) + "Button", &c, UiAnchor::Center, {275, -10}, {130, 130}, "");
            UiText* orText = ink(std::string(name) + "Or", &c, UiAnchor::Center, {375, -10}, {70, 60}, "or", kBody);
            orText->wrap = false;
            // Listed with the key caps because the word makes sense only next to a key.
            menu_->keyHints.push_back(&orText->object());
            // The letter is not known yet. The cap's text goes into keyText so that it can be set
            // when the lesson is shown.
            keyCap(std::string(name) + "Key", c, UiAnchor::Center, {455, -10}, 100, "", &d->keyText);
        }
        dialog.hide();
        return dialog;
    }

    // The slots follow the order that wire() reads them in: single jump, double jump, drop,
    // instant drop, dash, parachute and finish last.
    void lessons() {
        dialogs_[0] = &lesson("singleJumpDialog", true);
        dialogs_[1] = &lesson("doubleJumpDialog", true);
        dialogs_[2] = &lesson("dropDialog", true);
        dialogs_[3] = &lesson("insDropDialog", true);
        dialogs_[4] = &lesson("dashDialog", true);
        dialogs_[5] = &lesson("parachuteDialog", true);

        // The last word, in the middle, with the ways on: again, or off to the title screen.
        SceneObject& finish = kit_.panel("finishDialog", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
        // Built by hand, not through lesson(), because it has its own card and two buttons. It has
        // no picture or key, so those fields of the dialog are left unset.
        auto* d = finish.add<TutorialDialog>();
        SceneObject& c = card("finishDialogCard", finish, {0, 20}, {1000, 560}, false, "");
        d->titleText = c.findChild("finishDialogCardTitle")->get<UiText>();
        d->messageText = ink("finishDialogMessage", &c, UiAnchor::Center, {0, 75}, {860, 220}, "", kMessageSize + 4);
        // Buttons 380 wide centred at -215 and 215 leave a gap of 50 between them. They call the
        // pause menu's own restart and exit, so both ways out of the tutorial share one path.
        wide("finishAgainBtn", &c, {-215, -170}, 380, Role::Secondary, "Again", "ui/icon_restart",
             "TutorialPauseMenu.restartBtn", [m = pause_] { m->restartBtn(); });
        wide("finishRunBtn", &c, {215, -170}, 380, Role::Go, "Let's Go!", "ui/icon_play", "TutorialPauseMenu.exitBtn",
             [m = pause_] { m->exitBtn(); });
        finish.hide();
        dialogs_[6] = &finish;
    }

    // ---------------------------------------------------------------- pause and start screens

    void pauseScreen() {
        SceneObject& ui = screen("tutorialPauseUI", 0.45f);
        SceneObject& c = card("TutorialPausePanel", ui, {0, 0}, {720, 620}, true, "Paused");
        // The three buttons are centred at 130, -20 and -170, one every 150 pixels down the card.
        wide("tutResumeBtn", &c, {0, 130}, 460, Role::Go, "Resume", "ui/icon_play", "TutorialPauseMenu.resumeBtn",
             [m = pause_] { m->resumeBtn(); });
        wide("tutRestartBtn", &c, {0, -20}, 460, Role::Secondary, "Restart", "ui/icon_restart",
             "TutorialPauseMenu.restartBtn", [m = pause_] { m->restartBtn(); });
        wide("tutExitBtn", &c, {0, -170}, 460, Role::Close, "Leave", "ui/icon_home", "TutorialPauseMenu.exitBtn",
             [m = pause_] { m->exitBtn(); });
        ui.hide();
        pauseUI_ = &ui;
    }

    void startScreen() {
        SceneObject& ui = screen("tutorialUI", 0.35f);
        SceneObject& c = card("TutorialStartPanel", ui, {0, 0}, {1000, 600}, false, "How to Play");
        ink("TutorialStartMessage", &c, UiAnchor::Center, {0, 120}, {860, 160},
            "Practise the six moves on a course of your own. Nothing here can hurt you!", kMessageSize);
        // One picture for each entry of kActions, centred at -240, -80, 80 and 240. At 120 wide
        // that leaves 40 between neighbours.
        for (int i = 0; i < 4; ++i)
            picture(std::string("TutorialStartAction") + std::to_string(i), &c, UiAnchor::Center,
                    {-240.0f + 160.0f * float(i), -20}, {120, 120}, kActions[i].sprite);
        wide("tutStartBtn", &c, {190, -180}, 380, Role::Go, "Start", "ui/icon_play", "TutorialMenu.startBtn",
             [m = menu_] { m->startBtn(); });
        wide("tutBackBtn", &c, {-190, -180}, 380, Role::Close, "Back", "ui/icon_home", "TutorialMenu.exitBtn",
             [m = menu_] { m->exitBtn(); });
        ui.hide();
        startUI_ = &ui;
    }

    // ---------------------------------------------------------------- wiring

    void wire() {
        // The components have existed since the earlier steps with these fields unset, so none of
        // their game logic should run before wire() is done.
        game_->tutorialAll = all_;
        game_->platsTutCoFloor = carriers_[0];
        game_->platsTutCoFirst = carriers_[1];
        game_->platsTutCoSecond = carriers_[2];
        game_->platsTutFloor = placers_[0];
        game_->platsTutFirst = placers_[1];
        game_->platsTutSecond = placers_[2];
        game_->platColliders.assign(laneBoxes_.begin(), laneBoxes_.end());
        // Despite the field's name, it takes the lanes' root objects and not the placers, so
        // showing an entry brings back a lane's placer and slabs at once.
        game_->platTutGens.assign(laneRoots_.begin(), laneRoots_.end());
        // Pointers to the manager's fields in the order of dialogs_. All seven have the same type,
        // so swapping two would still compile and show the wrong lesson.
        SceneObject** lessonFields[7] = {&game_->singleJumpDialog, &game_->doubleJumpDialog, &game_->dropDialog,
                                         &game_->insDropDialog,    &game_->dashDialog,       &game_->parachuteDialog,
                                         &game_->finishDialog};
        for (int i = 0; i < 7; ++i) *lessonFields[i] = dialogs_[size_t(i)];
        game_->jumpPS = hints_[0];
        game_->dropPS = hints_[1];
        game_->dashPS = hints_[2];
        game_->parachutePS = hints_[3];

        // The character gets the six lessons but not the finish dialog, which goes to the game
        // manager alone.
        player_->singleJumpDialog = dialogs_[0];
        player_->doubleJumpDialog = dialogs_[1];
        player_->dropDialog = dialogs_[2];
        player_->insDropDialog = dialogs_[3];
        player_->dashDialog = dialogs_[4];
        player_->parachuteDialog = dialogs_[5];
        for (size_t i = 0; i < 3; ++i) {
            // The carrier needs the body as well as the controller, while the placer needs just
            // the controller.
            carriers_[i]->playerTutRigidbody = body_;
            carriers_[i]->playerControllerTut = player_;
            placers_[i]->playerControllerTut = player_;
        }

        // Both menus get the same controls, camera, manager and character, and differ in the
        // screen each one owns.
        menu_->tutorialUI = startUI_;
        menu_->tutorialControlUI = controlUI_;
        menu_->mainCameraTut = camera_;
        menu_->gameManagerTut = game_;
        menu_->playerControllerTut = player_;
        pause_->tutorialPauseUI = pauseUI_;
        pause_->tutorialControlUI = controlUI_;
        pause_->mainCameraTut = camera_;
        pause_->gameManagerTut = game_;
        pause_->playerControllerTut = player_;

        // If there is no such object, the main menu keeps whatever camera it already had.
        if (SceneObject* cam = s_.find("MainCamera")) mainMenu_->mainCamera = cam->get<Camera>();
        mainMenu_->mainCameraTut = camera_;
        mainMenu_->tutorialAll = all_;
        mainMenu_->playerControllerTut = player_;
        mainMenu_->gameManagerTut = game_;
    }

    // The title screen's door to the tutorial, on the right as the shop is on the left.
    void door() {
        SceneObject* mainUI = mainMenu_->mainUI;
        // Without a title screen there is nowhere to hang the button. The rest of the tutorial is
        // already built and wired by then.
        if (!mainUI) return;
        // The base class must be named, because this class's own door() hides the inherited one
        // and takes no arguments.
        MenuKit::door("tutorialBtn", mainUI, UiAnchor::BottomRight, {-590, 170}, Role::Secondary, "ui/icon_tutorial",
                      "Tutorial", "MainMenu.tutorialBtn", [m = mainMenu_] { m->tutorialBtn(); });
    }

    Scene& s_;
    // Held by reference, so the context has to outlive the builder. It does, as build() finishes
    // within the one statement that creates it.
    const AssemblyContext& ctx_;
    MainMenu* mainMenu_ = nullptr;
    SceneObject* all_ = nullptr;
    GameManagerTut* game_ = nullptr;
    TutorialMenu* menu_ = nullptr;
    TutorialPauseMenu* pause_ = nullptr;
    Camera* camera_ = nullptr;
    MainCameraTut* follow_ = nullptr;
    SceneObject* generationPoint_ = nullptr;
    PlayerControllerTut* player_ = nullptr;
    Body2D* body_ = nullptr;
    // In this and the next three arrays, index 0 is the floor lane, 1 the first and 2 the second.
    std::array<PlatsTutController*, 3> carriers_{};
    std::array<PlatsTutGenerator*, 3> placers_{};
    std::array<SceneObject*, 3> laneRoots_{};
    std::array<Collider2D*, 3> laneBoxes_{};
    // Indexed like kActions.
    std::array<SceneObject*, 4> hints_{};
    std::array<SceneObject*, 7> dialogs_{};
    SceneObject* controlUI_ = nullptr;
    SceneObject* pauseUI_ = nullptr;
    SceneObject* startUI_ = nullptr;
};

}  // namespace

// The builder is a temporary, destroyed at the end of this statement. What it made stays behind in
// the scene.
void buildTutorial(Scene& scene, const AssemblyContext& context) { TutorialBuilder(scene, context).build(); }

}  // namespace lm
