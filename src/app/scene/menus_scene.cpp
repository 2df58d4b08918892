// The screens around a run: the title screen with its world selector, counter panel and side
// screens, the boost panel, and the pause, countdown, revival and end-of-run screens, laid out
// on the 1920x1080 canvas in the interface's candy style (cream panels with a pink title
// ribbon, pill buttons by role, round icon buttons, DejaVu Sans Bold with a licorice outline
// over colour and plain licorice on cream).
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "app/scene/course_extras.h"
#include "app/scene/menu_kit.h"
#include "app/scene/scene_kit.h"
#include "ads/ads_manager.h"
#include "core/player_controller.h"
#include "course/world_manager.h"
#include "platform/character_rig.h"
#include "platform/presentation.h"
#include "platform/sprite_renderer.h"
#include "platform/sprite_swap.h"
#include "platform/ui.h"
#include "progression/cloth_shop_menu.h"
#include "progression/cong_reward_menu.h"
#include "progression/free_reward_menu.h"
#include "progression/customize_menu.h"
#include "progression/mission_manager.h"
#include "progression/potion_manager.h"
#include "progression/powerup_shop_menu.h"
#include "progression/score_manager.h"
#include "progression/shop_kit.h"
#include "progression/shop_menu.h"
#include "progression/shop_run_manager.h"
#include "progression/vip_shop_menu.h"
#include "screens/audio_manager.h"
#include "screens/character_preview.h"
#include "screens/death_menu.h"
#include "screens/exit_menu.h"
#include "screens/fps_display.h"
#include "screens/gallery_menu.h"
#include "screens/main_menu.h"
#include "screens/make_candy_menu.h"
#include "screens/pause_menu.h"
#include "screens/resume_menu.h"
#include "screens/revival_menu.h"

namespace lm {

namespace {

using namespace menu_style;

// The world selector: one picture per world and a last one for the worlds still to come.
struct WorldCard {
    // Sprite name given to picture(). The world selector and the gallery both draw it, so changing
    // one entry changes both screens.
    const char* sprite;
    // Shown on the card's ribbon, and reused elsewhere: the locked pill of the next world names it
    // as the place to collect candy, and the shop's covers name the world to unlock.
    const char* name;
};
// The index is the world number, with the placeholder at index kWorlds. The size follows kWorlds,
// so raising that constant without adding an entry leaves a trailing card with null strings, while
// too many entries do not compile. The placeholder has to stay last, because worldSelector() tells
// it apart by index alone.
constexpr std::array<WorldCard, WorldManager::kWorlds + 1> kWorldCards = {{
    {"ui/worlds/world_0", "Sugarbloom Hills"},
    {"ui/worlds/world_1", "Cocoa Canyon"},
    {"ui/worlds/world_2", "Peppermint Peaks"},
    {"ui/worlds/world_3", "Gumdrop Grove"},
    {"ui/worlds/world_4", "Midnight Bonbon"},
    {"ui/worlds/world_soon", "More Soon!"},
}};

// Builds the menu widgets under the scene and hands their pointers to the manager components that
// run them. The builder is a temporary that dies when build() returns, so the button callbacks
// capture manager pointers, indexes and flags by value. A callback that captured this, or a
// reference to a local table, would dangle at the first click.
class MenusBuilder : MenuKit {
public:
    // Keeps its own reference to the scene besides the one given to MenuKit. The assembly context
    // is accepted for the common builder signature but not read.
    MenusBuilder(Scene& s, const AssemblyContext&) : MenuKit(s), s_(s) {}

    // The order of calls is part of the layout, since a screen built later lies over those built
    // before it. find() and makeManagers() come first because the screens write straight into the
    // managers' fields. Moving a screen call therefore changes what covers what, even where no
    // pointer depends on it.
    void build() {
        find();
        makeManagers();
        mainScreen();
        // The counter panel stays up over the shop and the free gifts, its doors usable there.
        shopScreen();
        freeRewardScreen();
        counterPanel();
        boostScreen();
        // Over the run, under the screens that pause or end it.
        missionBanner();
        pauseScreen();
        // After the pause screen, which it shows over; before every screen that covers it.
        missionPanel();
        resumeScreen();
        revivalScreen();
        deathScreen();
        missionRewards();
        galleryScreen();
        makeCandyScreen();
        customizeScreen();
        // Over every screen a video can pay out on.
        congRewardPanel();
        exitScreen();
        frameRate();
        worldFlash();
        loadingCover();
        appPause();
    }

private:
    // Fetches a component from a scene object by the object's name. Callers use the result without
    // a null check, so the object must already exist and carry a T when the menus are built;
    // objects that may be absent are looked up with s_.find() instead.
    template <class T>
    T* need(const char* name) {
        return s_.require(name).get<T>();
    }

    // Collects the managers that exist before the menus are built. ClothShopMenu and WorldManager
    // are fetched later, in the methods that wire them. audio_ is filled here too although it is
    // not among the fields at the end of this class: it is inherited from MenuKit.
    void find() {
        mainMenu_ = need<MainMenu>("MainMenu");
        mission_ = need<MissionManager>("MissionManager");
        score_ = need<ScoreManager>("ScoreManager");
        audio_ = need<AudioManager>("AudioManager");
        pause_ = need<PauseMenu>("PauseMenu");
        resume_ = need<ResumeMenu>("ResumeMenu");
        revival_ = need<RevivalMenu>("RevivalMenu");
        shopRun_ = need<ShopRunManager>("ShopRunManager");
        player_ = need<PlayerController>("PlayerController");
        cong_ = need<CongRewardMenu>("CongRewardMenu");
    }

    // Creates the managers that belong to the menus themselves. They start without widgets; each
    // screen method fills in its manager's pointers. FreeRewardMenu has to exist before both
    // freeRewardScreen() and counterPanel(), as the latter gives it the badge on the gifts button.
    // The shop's own managers are created in shopScreen().
    void makeManagers() {
        death_ = s_.create("DeathMenu").add<DeathMenu>();
        exit_ = s_.create("ExitMenu").add<ExitMenu>();
        gallery_ = s_.create("GalleryMenu").add<GalleryMenu>();
        makeCandy_ = s_.create("MakeCandyMenu").add<MakeCandyMenu>();
        customize_ = s_.create("CustomizeMenu").add<CustomizeMenu>();
        freeReward_ = s_.create("FreeRewardMenu").add<FreeRewardMenu>();
        // No pointer is kept, because no screen here has a widget to hand to it. The video buttons
        // are left disabled when they are built and are enabled from outside this class.
        s_.create("AdsManager").add<AdsManager>();
    }

    // ---------------------------------------------------------------- the title screen

    void mainScreen() {
        // With no parent the panel sits directly on the canvas, and a stretch anchor with zero
        // offset and size makes it fill the canvas. Children can then hang from any edge or
        // corner. Positive y points up, so offsets from a top anchor are negative and those from a
        // bottom anchor positive.
        SceneObject& mainUI = kit_.panel("mainUI", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
        picture("TitleBanner", &mainUI, UiAnchor::Top, {0, -165}, {990, 270}, "ui/title_logo_base");
        UiText* title = bright("TitleText", &mainUI, UiAnchor::Top, {0, -156}, {900, 180}, "Lollimere", 100);
        title->outlineWidth = 7;

        worldSelector(mainUI);

        // round() hands back the icon image through its last parameter. The icon is wanted
        // separately from the button because AudioManager swaps the icon's sprite between on and
        // off, while the button's face stays as it is.
        UiImage* soundIcon = nullptr;
        UiImage* musicIcon = nullptr;
        round("soundBtn", &mainUI, UiAnchor::TopLeft, {105, -100}, 130, Role::Secondary, "ui/icon_sound_on",
              "AudioManager.muteSound", [a = audio_] { a->muteSound(); }, &soundIcon);
        round("musicBtn", &mainUI, UiAnchor::TopLeft, {255, -100}, 130, Role::Secondary, "ui/icon_music_on",
              "AudioManager.muteWorldMusic", [a = audio_] { a->muteWorldMusic(); }, &musicIcon);
        UiButton* fps = round("fpsBtn", &mainUI, UiAnchor::TopLeft, {405, -100}, 130, Role::Secondary, nullptr,
                              "MainMenu.showFps", [m = mainMenu_] { m->showFps(); });
        bright("fpsBtnText", &fps->object(), UiAnchor::Center, {0, 5}, {110, 60}, "FPS", kSmall + 2);
        // The title screen supplies both its icon images and the four on and off sprites.
        // pauseScreen() later adds just its own pair of images, so these sprites serve both places
        // and have to be set here.
        audio_->soundImage = soundIcon;
        audio_->musicImage = musicIcon;
        audio_->soundonImageSprite = kit_.sprite("ui/icon_sound_on");
        audio_->soundoffImageSprite = kit_.sprite("ui/icon_sound_off");
        audio_->musiconImageSprite = kit_.sprite("ui/icon_music_on");
        audio_->musicoffImageSprite = kit_.sprite("ui/icon_music_off");

        // The doors stand 160 px apart, measured from the nearer bottom corner: 110, 270, 430 and
        // 590 from the left, and 110, 270 and 430 from the right. Anchoring each group to its own
        // corner keeps it at the edge when the canvas is wider or narrower.
        door("galleryBtn", &mainUI, UiAnchor::BottomLeft, {110, 170}, Role::Secondary, "ui/icon_gallery", "Gallery",
             "MainMenu.galleryBtn", [m = mainMenu_] { m->galleryBtn(); });
        door("makeCandyBtn", &mainUI, UiAnchor::BottomLeft, {270, 170}, Role::Secondary, "ui/icon_cake", "Candy",
             "MainMenu.makeCandyBtn", [m = mainMenu_] { m->makeCandyBtn(); });
        door("customizeBtn", &mainUI, UiAnchor::BottomLeft, {430, 170}, Role::Secondary, "ui/icon_customize", "Looks",
             "MainMenu.customizeBtn", [m = mainMenu_] { m->customizeBtn(); });
        door("shopBtn", &mainUI, UiAnchor::BottomLeft, {590, 170}, Role::Secondary, "ui/icon_shop", "Shop",
             "MainMenu.shopBtn", [m = mainMenu_] { m->shopBtn(); });
        door("shareBtn", &mainUI, UiAnchor::BottomRight, {-430, 170}, Role::Secondary, "ui/icon_share", "Share",
             "MainMenu.shareApp", [m = mainMenu_] { m->shareApp(); });
        door("rateBtn", &mainUI, UiAnchor::BottomRight, {-270, 170}, Role::Secondary, "ui/icon_star", "Rate",
             "MainMenu.rateApp", [m = mainMenu_] { m->rateApp(); });
        // Over the share button: the note that the link is on the clipboard.
        UiImage* copied = picture("linkCopiedUI", &mainUI, UiAnchor::BottomRight, {-430, 330}, {330, 84},
                                  "hud/counter_panel");
        // The counter art is stretched to the 330 by 84 box rather than fitted inside it. The
        // note's centre is at 330, which is 160 above the share button it belongs to.
        copied->preserveAspect = false;
        bright("linkCopiedText", &copied->object(), UiAnchor::Center, {0, 0}, {300, 60}, "Link copied", kBody);
        mainMenu_->linkCopiedUI = &copied->object();
        copied->object().hide();
        door("exitBtn", &mainUI, UiAnchor::BottomRight, {-110, 170}, Role::Close, "ui/icon_exit", "Exit",
             "MainMenu.exitBtn", [m = mainMenu_] { m->exitBtn(); });

        // Like the other screens, this one is built complete and then hidden. Its manager holds
        // the pointer and shows it when its turn comes, so nothing is created while the game is
        // running.
        mainMenu_->mainUI = &mainUI;
        mainUI.hide();
    }

    // The world selector: one card per world and a last one for the worlds to come. Each world's
    // card carries its own run button, or while the world is locked a padlocked pill in its place
    // with the candy banked towards it, and a veil over the picture; the last card has neither.
    void worldSelector(SceneObject& mainUI) {
        auto* world = need<WorldManager>("WorldManager");
        // Everything in the selector is placed from its centre, 40 above the middle of the canvas.
        // On a canvas 1080 high the run button's centre therefore lies at 540 + 40 - 380 = 200
        // from the bottom.
        SceneObject& selector = kit_.panel("WorldSelector", &mainUI, UiAnchor::Center, {0, 40}, {520, 320});
        // The run button's place under the card: 200 px above the screen's bottom edge.
        const Vec2 runPos{0, -380};
        // Each real world adds one entry to candyText, worldBtns, lockBtns and worldTexts, in
        // world order, so one world number indexes the four lists. worldsObjs is one longer,
        // because the placeholder card is in it as well.
        for (size_t w = 0; w < kWorldCards.size(); ++w) {
            const std::string stem = "worldPicture" + std::to_string(w);
            // The cards are stacked on the same spot and none of them is hidden here. MainMenu
            // gets them in order through worldsObjs, which is its handle for choosing the one in
            // view.
            SceneObject& pic = kit_.panel(stem, &selector, UiAnchor::Center, {0, 0}, {520, 320});
            picture(stem + "Art", &pic, UiAnchor::Center, {0, 0}, {480, 280}, kWorldCards[w].sprite);
            const bool isWorld = w < size_t(WorldManager::kWorlds);
            if (isWorld) {
                SceneObject& candy = kit_.image(stem + "Candy", &pic, UiAnchor::TopLeft, {118, -58}, {170, 56},
                                                "hud/counter_panel")->object();
                candy.get<UiImage>()->preserveAspect = false;
                // The pill is decoration, so it must not take the press or drag meant for what is
                // around it.
                candy.get<UiImage>()->raycastTarget = false;
                picture(stem + "CandyIcon", &candy, UiAnchor::Left, {30, 0}, {50, 50}, "hud/icon_candy");
                UiText* count = bright(stem + "CandyText", &candy, UiAnchor::Right, {-60, 0}, {100, 50}, "0", kSmall);
                // Right alignment keeps the last digit in place while the count grows from one
                // digit to several.
                count->align = UiAlign::Right;
                world->candyText.push_back(&count->object());
            }
            // Created after the art so that it lies over the picture's edge. The art is 480 by 280
            // and the frame 520 by 320, which leaves a border of 20 on each side.
            picture(stem + "Frame", &pic, UiAnchor::Center, {0, 0}, {520, 320}, "ui/world_card_frame");
            picture(stem + "Ribbon", &pic, UiAnchor::Bottom, {0, -30}, {520, 98}, "ui/ribbon")->preserveAspect = false;
            bright(stem + "Name", &pic, UiAnchor::Bottom, {0, -24}, {470, 70}, kWorldCards[w].name, kBody + 4);
            mainMenu_->worldsObjs.push_back(&pic);
            // The placeholder gets a line of text where the run button would be and leaves the
            // loop before any per-world list is touched. That keeps those lists exactly one entry
            // per world.
            if (!isWorld) {
                bright(stem + "Soon", &pic, UiAnchor::Center, runPos, {700, 80}, "New worlds are on their way", kButton);
                continue;
            }
            UiButton* run = wide(stem + "Run", &pic, runPos, 500, Role::Go, "Run!", "ui/icon_play", "MainMenu.runButton",
                                 [m = mainMenu_] { m->runButton(); }, kHeading);
            // The object is stored rather than the button, since showing and hiding is done on the
            // object. For world 0 the two other lists get a null entry below, which keeps their
            // indexes in step with this one.
            world->worldBtns.push_back(&run->object());
            if (w == 0) {
                // World 0 is always open: it has no locked button.
                world->lockBtns.push_back(nullptr);
                world->worldTexts.push_back(nullptr);
                continue;
            }
            // Worlds after the first start out locked: the run button is hidden and the pill made
            // next is left visible in the same place. WorldManager has both objects and can
            // exchange them once the world is open.
            run->object().hide();
            // w is at least 1 here, because world 0 has already left the loop, so w - 1 is a valid
            // index. For w = 2 the veil says that candy is to be collected in Cocoa Canyon. The
            // same call appends the veil's line to worldTexts.
            world->lockBtns.push_back(&lockedPill(stem, pic, runPos, world->worldTexts, kWorldCards[w - 1].name));
        }
        // The arrows are centred 110 px beyond the selector's right edge. At 78 above and below
        // the middle, two buttons of 120 leave a gap of 156 - 120 = 36 between them.
        UiButton* up = round("upBtn", &selector, UiAnchor::Right, {110, 78}, 120, Role::Secondary, "ui/icon_arrow_up",
                             "MainMenu.UpBtn", [m = mainMenu_] { m->UpBtn(); });
        UiButton* down = round("downBtn", &selector, UiAnchor::Right, {110, -78}, 120, Role::Secondary,
                               "ui/icon_arrow_down", "MainMenu.DownBtn", [m = mainMenu_] { m->DownBtn(); });
        mainMenu_->upBtn = up;
        mainMenu_->downBtn = down;
    }

    // A locked world's pill in its run button's place: its face, a padlock, and (child 2) the
    // progress text "120 / 300", which reads "Locked" until the world before is open. Its last
    // child is the veil over the card's picture, with the line that tells where the candy comes
    // from (shown with the progress).
    SceneObject& lockedPill(const std::string& stem, SceneObject& card, Vec2 pos, std::vector<SceneObject*>& texts,
                            std::string_view previousWorld) {
        SceneObject& lock = kit_.panel(stem + "Lock", &card, UiAnchor::Center, pos, {500, 155});
        // The order of creation fixes the child numbers: face 0, padlock 1, progress 2, candy 3,
        // veil 4. The progress text is looked for as child 2 and the veil as the last child, so
        // new widgets must not go before the progress or after the veil.
        UiImage* face = picture(stem + "LockFace", &lock, UiAnchor::Center, {0, 0}, {500, 155}, "ui/button_wide");
        face->preserveAspect = false;
        // The colour multiplies the button art: 0.6 on each channel greys and darkens it, and 0.9
        // leaves it slightly see-through, so the pill does not look like something to press.
        face->color = {0.6f, 0.6f, 0.6f, 0.9f};
        picture(stem + "LockIcon", &lock, UiAnchor::Center, {-150, 6}, {80, 93}, "ui/lock");
        UiText* progress = bright(stem + "LockProgress", &lock, UiAnchor::Center, {45, 6}, {300, 80}, "Locked", kButton);
        // Kept on one line, as text such as "120 / 300" contains spaces at which it could
        // otherwise break.
        progress->wrap = false;
        picture(stem + "LockCandy", &lock, UiAnchor::Center, {-85, 6}, {54, 54}, "hud/icon_candy");

        // The veil is a child of the pill so that hiding the pill removes both at once. Its offset
        // undoes the pill's own: with the pill at -380 below the card's centre, +380 brings the
        // veil back to the centre, where it covers the 480 by 280 picture.
        SceneObject& veil = kit_.panel(stem + "Veil", &lock, UiAnchor::Center, {-pos.x, -pos.y}, {480, 280});
        UiImage* shade = veil.add<UiImage>();
        shade->color = rgb(0x3A1F35, 0.45f);
        shade->raycastTarget = false;
        picture(stem + "Padlock", &veil, UiAnchor::Center, {0, 30}, {102, 119}, "ui/lock");
        UiText* from = bright(stem + "Need", &veil, UiAnchor::Center, {0, -78}, {340, 80},
                              "Collect candy in " + std::string(previousWorld), kSmall);
        // Hidden at first because the pill begins in its "Locked" state. The object goes into the
        // caller's list, which is how WorldManager reaches the line when progress is shown.
        from->object().hide();
        texts.push_back(&from->object());
        return lock;
    }

    // The wallet's counter panel: coins, gems and taffy on translucent pills, top right.
    void counterPanel() {
        SceneObject& scoreUI = kit_.panel("scoreUI", nullptr, UiAnchor::TopRight, {-40, -30}, {320, 430});
        // A pivot of {1, 1} makes the offset apply to the panel's top right corner instead of its
        // centre. The panel then sits 40 from the right edge and 30 from the top whatever its
        // size.
        scoreUI.get<UiRect>()->pivot = {1, 1};
        // One table row per balance, so that the three pills are built by the same code. The out
        // field is the address of a ScoreManager pointer, through which the loop stores the text
        // it has just made.
        struct Row {
            const char* stem;
            const char* icon;
            Color color;
            UiText** out;
            const char* handler;
            // A pointer to a ScoreManager method. The loop calls it on the manager found earlier,
            // so a row can name its door without a lambda of its own.
            void (ScoreManager::*door)();
        };
        // Each pill is a door into the exchange shop at the page that gets more of it.
        const Row rows[3] = {
            {"totalCoin", "hud/icon_coin", kGold, &score_->totalCoinText, "ScoreManager.BuyCoinBtn", &ScoreManager::BuyCoinBtn},
            {"totalGem", "ui/icon_gem", kIce, &score_->totalGemText, "ScoreManager.BuyGemBtn", &ScoreManager::BuyGemBtn},
            {"totalTaffy", "hud/icon_taffy", kPeach, &score_->totalTaffyText, "ScoreManager.BuyTaffyBtn",
             &ScoreManager::BuyTaffyBtn}};
        // The pills' centres fall at -55, -160 and -265 from the panel's top. Each is 90 high on a
        // step of 105, which leaves 15 between them.
        for (int i = 0; i < 3; ++i) {
            const Row& r = rows[i];
            // The manager and the method pointer are copied into the callback. Capturing r would
            // keep a reference into the local rows table, which is gone by the time the pill is
            // pressed.
            UiButton* door = kit_.button(std::string(r.stem) + "Panel", &scoreUI, UiAnchor::Top,
                                         {0, -55.0f - 105.0f * float(i)}, {300, 90}, "hud/counter_panel", r.handler,
                                         clicking([sc = score_, d = r.door] { (sc->*d)(); }));
            SceneObject& pill = door->object();
            picture(std::string(r.stem) + "Plus", &pill, UiAnchor::Center, {-178, 0}, {58, 58}, "ui/icon_plus");
            picture(std::string(r.stem) + "Icon", &pill, UiAnchor::Center, {-125, 0}, {84, 84}, r.icon);
            UiText* t = bright(std::string(r.stem) + "Text", &pill, UiAnchor::Center, {20, 0}, {210, 70}, "0", kCounter,
                               r.color);
            t->align = UiAlign::Right;
            // A balance has no fixed number of digits. Shrinking keeps a long one inside the 210
            // px box, clear of the icon on its left.
            t->shrinkToFit = true;
            *r.out = t;
        }
        // Under the balances, the door to the day's free gifts.
        UiButton* gifts = wide("freeRewardBtn", &scoreUI, {0, -155}, 300, Role::Video, "Free Gifts", "ui/icon_gift",
                               "ScoreManager.FreeRewardBtn", [sc = score_] { sc->FreeRewardBtn(); }, kBody);
        // Its corner: the gifts still to be had today.
        UiImage* badge = picture("giftsLeftBadge", &gifts->object(), UiAnchor::TopRight, {-6, -4}, {58, 58},
                                 "ui/button_round_red");
        // The badge belongs to the free gifts screen although it is drawn on the counter panel, so
        // FreeRewardMenu keeps both its object and its text. The "3" is just what it reads until
        // the manager writes the real number.
        freeReward_->giftsLeftBadge = &badge->object();
        freeReward_->giftsLeftText =
            bright("giftsLeftText", &badge->object(), UiAnchor::Center, {0, 3}, {50, 44}, "3", kSmall + 2);
        mainMenu_->scoreUI = &scoreUI;
        scoreUI.hide();
    }

    // The mission panel, left of the world selector: three slot rows and the daily row. Each row
    // is a pill that fills from the left as the mission goes on, with the mission's icon before
    // it and its skip button (gems) after it; a full row's button turns into collecting.
    void missionPanel() {
        // Anchored to the left edge, the panel spans 365 - 325 = 40 to 690. On a canvas 1920 wide
        // the world selector begins at 700 and the pause panel at 960 + 130 - 360 = 730, so this
        // one panel fits beside both. Widening it would run it into them.
        SceneObject& missionUI = kit_.panel("missionUI", nullptr, UiAnchor::Left, {365, -28}, {650, 530});
        SceneObject& panel = card("missionCard", missionUI, {0, 0}, {650, 530}, true, "Missions");
        mission_->missionUI = &missionUI;

        // Icons are pushed in order of mission id, so the id is the index into iconMS. The file
        // names come from keyWord(), which means that a new mission needs a picture of that name.
        for (int id = 0; id < MissionManager::kMissions; ++id)
            mission_->iconMS.push_back(kit_.sprite(std::string("missions/") + MissionManager::keyWord(id)));

        // The pointer-to-pointer fields are addresses of MissionManager members. The loop builds
        // each row once and stores its widgets through them, so the four rows cannot drift apart
        // in layout.
        struct Row {
            const char* stem;  // "One": the widgets are textOne, iconOne, contentOne, oneSkipBtn
            const char* skipName;
            float y;
            UiText** text;
            UiImage** icon;
            UiImage** bar;
            SceneObject** skip;
            // Slots are numbered 1 to 3 and the daily mission is 0. The loop also uses the 0 to
            // recognise the daily row, so no slot may be given that number.
            int skipArgument;
        };
        // The slot rows are 108 apart, which leaves 8 between strips 100 high. The daily row is
        // 132 below the third one, to make room for its band and label.
        const Row rows[4] = {
            {"One", "oneSkipBtn", 158, &mission_->textOne, &mission_->iconOne, &mission_->contentOne, &mission_->oneSkipBtn, 1},
            {"Two", "twoSkipBtn", 50, &mission_->textTwo, &mission_->iconTwo, &mission_->contentTwo, &mission_->twoSkipBtn, 2},
            {"Three", "threeSkipBtn", -58, &mission_->textThree, &mission_->iconThree, &mission_->contentThree, &mission_->threeSkipBtn,
             3},
            {"Daily", "dailySkipBtn", -190, &mission_->textDaily, &mission_->iconDaily, &mission_->contentDaily, &mission_->dailySkipBtn,
             0},
        };
        const Vec2 strip{440, 100};
        // With the strip 440 wide, this centre makes it run from -232 to 208. The icon, whose
        // right edge is at -220, overlaps its start a little, and the skip button begins at 212,
        // just clear of its end.
        const float stripX = -12;
        for (const Row& r : rows) {
            const std::string stem = std::string("mission") + r.stem;
            const bool daily = r.skipArgument == 0;
            if (daily) {
                // The daily row sits apart, on a gold band with its name over it.
                UiImage* band = picture(stem + "Band", &panel, UiAnchor::Center, {0, r.y + 14}, {610, 150}, "");
                band->color = rgb(0xFFD23F, 0.35f);
                ink(stem + "Label", &panel, UiAnchor::Center, {-190, r.y + 68}, {220, 34}, "Daily", kSmall + 4);
            }
            *r.icon = picture(std::string("icon") + r.stem, &panel, UiAnchor::Center, {-266, r.y}, {92, 92}, "missions/spendcoins");
            UiImage* back = picture(stem + "Strip", &panel, UiAnchor::Center, {stripX, r.y}, strip, "");
            back->color = rgb(0xF39AC0, 0.32f);
            // The fill has the same place and size as the strip behind it, and the amount cuts it
            // off from the right: at 0.25 the leftmost 110 of 440 px are drawn. The text is
            // created after both, so it stays readable over the filled and the empty part.
            UiImage* fill = picture(std::string("content") + r.stem, &panel, UiAnchor::Center, {stripX, r.y}, strip, "");
            fill->color = daily ? rgb(0xFFC13B) : rgb(0x8EE07A);
            fill->fillMethod = UiFillMethod::Horizontal;
            fill->setFillAmount(0);
            *r.bar = fill;
            UiText* text = ink(std::string("text") + r.stem, &panel, UiAnchor::Center, {stripX, r.y}, {strip.x - 28, strip.y - 8},
                               "", kSmall + 3);
            text->align = UiAlign::Left;
            *r.text = text;

            // Copied out of the row because the callbacks below outlive the table that r refers
            // to.
            const int arg = r.skipArgument;
            UiButton* skip = kit_.button(r.skipName, &panel, UiAnchor::Center, {262, r.y}, {100, 100},
                                         roundSprite(Role::Gem), "MissionManager.skipMission",
                                         clicking([m = mission_, arg] { m->skipMission(arg); }));
            // The four skip buttons share one handler name. Binding the name together with the
            // argument is what lets a command such as "MissionManager.skipMission 2" pick the
            // right one; the callback carries the same number for a real click.
            skip->onClick.bind("MissionManager.skipMission", arg, clicking([m = mission_, arg] { m->skipMission(arg); }));
            picture(stem + "SkipGem", &skip->object(), UiAnchor::Center, {-17, 4}, {44, 44}, "ui/icon_gem");
            // Filled in row order, so index 0 is slot 1, index 2 is slot 3 and index 3 is the
            // daily mission. This differs from the skip argument, where the daily mission is 0.
            mission_->skipCostTexts.push_back(
                bright(stem + "SkipCost", &skip->object(), UiAnchor::Center, {21, 4}, {44, 50}, "", kBody + 2, kIce));
            *r.skip = &skip->object();
        }

        // Collecting: in the skip column, once the bars are full.
        UiButton* get = round("getMissionsBtn", &panel, UiAnchor::Center, {262, 50}, 120, Role::Go, nullptr,
                              "MissionManager.openGetMissionUI", [m = mission_] { m->openGetMissionUI(); });
        bright("getMissionsBtnText", &get->object(), UiAnchor::Center, {0, 6}, {110, 60}, "Get!", kBody + 4);
        mission_->getMissionsBtn = &get->object();
        // It has the same centre as the daily row's skip button and is slightly larger, 110
        // against 100. The two are meant to take turns there, and this one starts hidden.
        UiButton* getDaily = round("getDailyMissionBtn", &panel, UiAnchor::Center, {262, rows[3].y}, 110, Role::Go,
                                   nullptr, "MissionManager.openGetDailyMissionUI",
                                   [m = mission_] { m->openGetDailyMissionUI(); });
        bright("getDailyMissionBtnText", &getDaily->object(), UiAnchor::Center, {0, 6}, {100, 60}, "Get!", kBody + 4);
        mission_->getDailyMissionBtn = &getDaily->object();
        get->object().hide();
        getDaily->object().hide();

        // Today's daily mission is done: a cover over the daily row until the next day.
        SceneObject& cover = kit_.panel("comeTomorrow", &panel, UiAnchor::Center, {0, rows[3].y + 14}, {610, 150});
        // The cover takes the place and size of the daily row's gold band and is created after the
        // row's widgets, so while it is shown it hides the text, the bar and the buttons together.
        cover.add<UiImage>()->color = rgb(0x5B3354);
        picture("comeTomorrowMoon", &cover, UiAnchor::Center, {-245, 0}, {84, 84}, "ui/icon_star");
        UiText* later = bright("comeTomorrowText", &cover, UiAnchor::Center, {40, 0}, {470, 120},
                               "Daily done! A new one comes tomorrow.", kBody, kGold);
        later->wrap = true;
        mission_->comeTomorrow = &cover;
        cover.hide();
        missionUI.hide();
    }

    // The mission-complete banner over the run, for two seconds.
    void missionBanner() {
        // Below the run's bars and counters, clear of them on every screen shape.
        UiImage* banner = kit_.image("finishMissionUI", nullptr, UiAnchor::Top, {0, -330}, {840, 180}, "ui/panel_small");
        banner->preserveAspect = false;
        // The banner appears while the player is still running, so its panel must let a touch
        // through to the controls beneath it.
        banner->raycastTarget = false;
        SceneObject& b = banner->object();
        picture("finishMissionRibbon", &b, UiAnchor::Top, {0, 0}, {620, 100}, "ui/ribbon")->preserveAspect = false;
        bright("finishMissionTitle", &b, UiAnchor::Top, {0, 7}, {580, 70}, "Mission Complete!", kButton);
        UiText* text = ink("missionUItext", &b, UiAnchor::Center, {0, -24}, {780, 100}, "", kBody + 2);
        // Left empty here. MissionManager writes which mission was finished before it shows the
        // banner object stored with it.
        mission_->missionUItext = text;
        mission_->finishMissionUI = &b;
        b.hide();
    }

    // The reward panels of the three slots and of the daily mission.
    void missionRewards() {
        // The two panels differ in wording, amount and handlers, so those live in a table and the
        // widgets are built once for each row.
        struct Panel {
            const char* stem;
            const char* title;
            const char* what;
            const char* coins;
            const char* plainHandler;
            const char* videoHandler;
            bool daily;
        };
        // The coin amounts are captions. Nothing here passes them to MissionManager, so if the
        // payout changes there, these strings have to be changed with it.
        const Panel panels[2] = {
            {"getMission", "Well Done!", "All three missions done!", "100", "MissionManager.getMissions",
             "MissionManager.VideoRewardClick", false},
            {"getDailyMission", "Daily Done!", "Today's mission is done!", "150", "MissionManager.getMissionDaily",
             "MissionManager.VideoDailyRewardClick", true},
        };
        for (const Panel& p : panels) {
            const std::string stem = p.stem;
            SceneObject& screenUI = screen(stem + "UI", 0.45f);
            SceneObject& panel = card(stem + "Panel", screenUI, {0, 0}, {900, 560}, false, p.title);
            ink(stem + "What", &panel, UiAnchor::Center, {0, 150}, {820, 70}, p.what, kHeading - 8);
            picture(stem + "Coin", &panel, UiAnchor::Center, {-80, 30}, {110, 110}, "hud/icon_coin");
            UiText* amount =
                bright(stem + "Coins", &panel, UiAnchor::Center, {60, 30}, {220, 100}, p.coins, kTitle, kGold);
            amount->align = UiAlign::Left;
            // The manager and the daily flag are copied into locals so that the callbacks can take
            // them by value. p refers to the local table and would not outlive this method.
            MissionManager* m = mission_;
            const bool daily = p.daily;
            // Built with an empty callback because wide() takes no argument for the handler. The
            // bind that follows gives the button its real action together with the argument 0, the
            // same value that is passed to the manager.
            UiButton* plain = wide(stem + "ExitBtn", &panel, {-200, -160}, 380, Role::Go, "Collect", "ui/icon_play",
                                   p.plainHandler, [] {});
            plain->onClick.bind(p.plainHandler, 0, clicking([m, daily] {
                                    if (daily)
                                        m->getMissionDaily(0);
                                    else
                                        m->getMissions(0);
                                }));
            UiButton* video = wide(stem + "VideoBtn", &panel, {200, -160}, 380, Role::Video, "Double", "ui/icon_video",
                                   p.videoHandler, [m, daily] {
                                       if (daily)
                                           m->VideoDailyRewardClick();
                                       else
                                           m->VideoRewardClick();
                                   });
            // No video is on offer until the ad controller has one loaded.
            video->setInteractable(false);
            // Both rounds of the loop use the same local names, and this is where their widgets
            // part: the daily panel goes to the Daily fields and the other to the plain ones. The
            // buttons are stored as objects, like the panel.
            if (daily) {
                mission_->getDailyMissionUI = &screenUI;
                mission_->exitRewardDailyBtn = &plain->object();
                mission_->getVideoDailyRewardBtn = &video->object();
            } else {
                mission_->getMissionUI = &screenUI;
                mission_->exitRewardBtn = &plain->object();
                mission_->getVideoRewardBtn = &video->object();
            }
            screenUI.hide();
        }
    }

    // The boost panel before every run: six boost cards (what each does, for how long, its
    // price) in two rows, the coins held, the four actions with their keys, and the run button.
    void boostScreen() {
        SceneObject& shopRun = screen("ShopRunUI", 0.35f);
        SceneObject& panel = card("ShopRunPanel", shopRun, {0, -10}, {1440, 900}, false, "Boosts");
        ink("ShopRunHint", &panel, UiAnchor::Center, {-120, 340}, {900, 50}, "Start the run with a powerup!", kBody);

        // The coins to spend, top right of the panel.
        SceneObject& purse =
            picture("ShopRunCoins", &panel, UiAnchor::Center, {520, 340}, {300, 90}, "hud/counter_panel")->object();
        picture("ShopRunCoinsIcon", &purse, UiAnchor::Center, {-125, 0}, {84, 84}, "hud/icon_coin");
        UiText* coins = bright("ShopRunCoinsText", &purse, UiAnchor::Center, {20, 0}, {210, 70}, "0", kCounter, kGold);
        coins->align = UiAlign::Right;
        shopRun_->coinText = coins;

        // What a boost card shows that does not change. The price and the duration are missing on
        // purpose: ShopRunManager writes them into the texts stored in the loop below.
        struct BoostCard {
            const char* sprite;
            const char* name;
            const char* does;
        };
        // In boost order: shield, ghost, magnet, double coins, unlimited energy, sweet candy.
        const BoostCard boosts[ShopRunManager::kBoosts] = {
            {"powerups/shield", "Shield", "Takes the hits"},
            {"powerups/ghost", "Ghost", "Fly through it all"},
            {"powerups/magnet", "Magnet", "Pulls in coins"},
            {"powerups/doublecoin", "Double Coins", "Every coin counts twice"},
            {"powerups/nomana", "Endless Energy", "Actions cost nothing"},
            {"powerups/sweetcandy", "Sweet Candy", "Hazards turn to candy"},
        };
        // i % 3 gives the column and i / 3 the row. Boost 4 gives column 1 and row 1, so x = -470
        // + 470 = 0 and y = 165 - 265 = -100. Cards of 440 by 250 on that grid leave gaps of 30
        // across and 15 down.
        for (int i = 0; i < ShopRunManager::kBoosts; ++i) {
            const Vec2 at{-470.0f + 470.0f * float(i % 3), 165.0f - 265.0f * float(i / 3)};
            const std::string n = std::to_string(i);
            UiImage* face = picture("boostCard" + n, &panel, UiAnchor::Center, at, {440, 250}, "ui/boost_card");
            face->preserveAspect = false;
            SceneObject& c = face->object();
            picture("boostIcon" + n, &c, UiAnchor::Center, {-134, 17}, {128, 128}, boosts[i].sprite);
            UiText* lasts = ink("boostTime" + n, &c, UiAnchor::Center, {-134, -84}, {140, 44}, "", kSmall + 4);
            UiText* name = ink("boostName" + n, &c, UiAnchor::Center, {74, 78}, {270, 50}, boosts[i].name, kBody + 2);
            name->wrap = false;
            ink("boostDoes" + n, &c, UiAnchor::Center, {74, 16}, {270, 76}, boosts[i].does, kSmall + 2);
            // Laid out for a three-digit price, which the manager writes in before the panel shows.
            UiButton* buy = wide("shopRunBtn" + n, &c, {74, -66}, 250, Role::Coin, "000", "hud/icon_coin",
                                 "ShopRunManager.buyBeforeRun", [m = shopRun_, i] { m->buyBeforeRun(i); }, kButton);
            // The same boost number is kept twice: captured in the callback for a click, and set
            // as the argument for a command that names the handler.
            buy->onClick.argument = i;
            // The bought badge sits on the icon's lower corner, clear of the longest names.
            UiImage* tick = picture("boostBought" + n, &c, UiAnchor::Center, {-80, -28}, {68, 68}, "ui/icon_check");
            // The button, price, duration and bought mark are pushed in the same pass, so the
            // boost number indexes all four lists. Skipping one for some boost would shift the
            // entries after it.
            shopRun_->shopRunBtns.push_back(buy);
            // wide() names its label after the button with "Text" added, so for boost 2 this finds
            // "shopRunBtn2Text". The result is used unchecked, so the two names have to be changed
            // together.
            shopRun_->priceTexts.push_back(buy->object().findChild("shopRunBtn" + n + "Text")->get<UiText>());
            shopRun_->durationTexts.push_back(lasts);
            shopRun_->boughtMarks.push_back(&tick->object());
        }
        shopRun_->activeBtnSprite = kit_.sprite("ui/button_wide_gold");
        shopRun_->grayBtnSprite = kit_.sprite("ui/button_wide_gray");

        // The four actions and their keys along the bottom, the run button beside them.
        struct Action {
            const char* sprite;
            const char* key;
        };
        const Action actions[4] = {
            {"hud/btn_jump_one", "C"}, {"hud/btn_drop", "X"}, {"hud/btn_dash", "D"}, {"hud/btn_parachute", "F"}};
        for (int i = 0; i < 4; ++i) {
            // The action icons stand at -630, -495, -360 and -225. The key letter is set 54 to the
            // right and 32 below each icon's centre, which puts it on the lower right corner of
            // the 96 px picture.
            const float x = -630.0f + 135.0f * float(i);
            const std::string n = std::to_string(i);
            picture("ShopRunAction" + n, &panel, UiAnchor::Center, {x, -320}, {96, 96}, actions[i].sprite);
            // The letter is a caption only. The key itself is bound elsewhere, so a changed key
            // has to be changed in this table too.
            ink("ShopRunKey" + n, &panel, UiAnchor::Center, {x + 54, -352}, {50, 50}, actions[i].key, kBody + 4);
        }
        ink("ShopRunPause", &panel, UiAnchor::Center, {-20, -322}, {260, 90}, "Esc or V pauses", kSmall + 4);
        wide("runBtn", &panel, {440, -320}, 420, Role::Go, "Go!", "ui/icon_play", "ShopRunManager.runBtn",
             [m = shopRun_] { m->runBtn(); }, kHeading);
        shopRun_->ShopRunUI = &shopRun;
        shopRun.hide();
    }

    // ---------------------------------------------------------------- the shop

    // A control bound to an operation with an argument (one per item): the driver clicks it as
    // "Class.operation 2".
    static UiButton* argued(UiButton* b, int arg) {
        // Returns the button it was given so that it can be wrapped around the call that creates
        // it. The argument only labels the operation for the driver; the callback has to capture
        // the number itself.
        b->onClick.argument = arg;
        return b;
    }

    // A pill button whose label comes first among its children and its icon second, so that the
    // icon can be hidden on its own (a price's coin once nothing is left to buy).
    UiButton* priceButton(const std::string& name, SceneObject* parent, Vec2 pos, float width, Role role,
                          std::string_view text, const char* icon, std::string handler, std::function<void()> fn,
                          float fontSize = kBody) {
        // The height keeps the proportions of the button art, 420 by 130. A width of 210 gives a
        // height of 65, and the icon, the gap and the lift below are scaled from that.
        const float height = width * 130.0f / 420.0f;
        UiButton* b = kit_.button(name, parent, UiAnchor::Center, pos, {width, height}, wideSprite(role),
                                  std::move(handler), clicking(std::move(fn)));
        b->object().get<UiImage>()->preserveAspect = false;
        // The visible face of the art lies slightly above the middle of the picture. At full size
        // the shift is 5 px; at a height of 65 it is 2.5.
        const float lift = 5.0f * height / 130.0f;
        const float iconSize = height * 0.7f, gap = height * 0.2f;
        // The text gets its measured width plus 10, but no more than the button has left after the
        // icon and the rounded ends. At width 200 the height is about 62 and the icon about 43, so
        // the limit is 200 - 31 - 43, or about 126.
        const float textWidth = std::min(width - height * 0.5f - iconSize, labelWidth(text, fontSize) + 10);
        // Icon, gap and text are centred as one group. With an icon of 43, a gap of 12 and text of
        // 40 the group is 95 wide, so the icon's centre is at -26 and the text's at 27.5. This is
        // worked out once, from the text given here.
        const float group = iconSize + gap + textWidth;
        // The label is created before the icon so that it is child 0 and the icon child 1, which
        // is the order the shop relies on to hide the icon alone. Its box is 30 wider than
        // measured, as room for a longer price.
        UiText* label = bright(name + "Text", &b->object(), UiAnchor::Center,
                               {-group / 2 + iconSize + gap + textWidth / 2, lift}, {textWidth + 30, height * 0.8f},
                               text, fontSize);
        label->wrap = false;
        picture(name + "Icon", &b->object(), UiAnchor::Center, {-group / 2 + iconSize / 2, lift}, {iconSize, iconSize},
                icon);
        return b;
    }

    // A tab of the shop: pink, and gold while it is the one in view (it is not usable then).
    UiButton* tab(const std::string& name, SceneObject& parent, Vec2 pos, float width, std::string_view text,
                  std::string handler, std::function<void()> fn, float fontSize = kButton) {
        UiButton* b = wide(name, &parent, pos, width, Role::Secondary, text, nullptr, std::move(handler), std::move(fn),
                           fontSize);
        // A disabled button would normally look faded. Here being disabled means being the tab in
        // view, so the tint turns it gold instead, and setInteractable(false) is all that is
        // needed to mark a tab as chosen.
        b->disabledTint = {1.0f, 0.86f, 0.45f, 1};
        return b;
    }

    // A sideways list of cards: the viewport, its content and the cards' places along it.
    struct CardList {
        UiScrollView* view = nullptr;
        SceneObject* content = nullptr;
        // step is the distance between the centres of neighbouring cards. It is the card's width
        // plus the gap, or more when the cards are spread out to fill a viewport that is wider
        // than they need.
        float cardWidth = 0, step = 0;
        // The centre of card i measured from the content's left edge. With a step of 258, card 0
        // is at 129 and card 2 at 645. Widgets anchored to the content's centre must still
        // subtract half its width.
        Vec2 cardPos(size_t i) const { return {step * float(i) + step / 2, 0}; }
    };
    // The number of cards has to be at least 1, since the spreading divides by it. Six cards of
    // 240 with a gap of 18 need 1548 px and scroll in a viewport of 1230; three cards of 330 with
    // a gap of 30 need 1080, so they fit and their step grows from 360 to 410.
    CardList cardList(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size, size_t cards, float cardWidth,
                      float gap) {
        CardList l;
        SceneObject& v = kit_.panel(name, &parent, UiAnchor::Center, pos, size);
        UiImage* catcher = v.add<UiImage>();
        // Fully transparent, but there to be hit: a drag that starts between the cards or on one
        // of them needs something in the viewport to land on.
        catcher->color = {1, 1, 1, 0};
        l.view = v.add<UiScrollView>();
        l.step = cardWidth + gap;
        l.cardWidth = cardWidth;
        // Never narrower than the viewport, so a short list has a content of exactly the
        // viewport's width and nothing to scroll.
        const float width = std::max(size.x, l.step * float(cards));
        // The content hangs from the viewport's left edge by its centre. An offset of half its
        // width puts its left edge on the viewport's, so the list starts at its first card.
        SceneObject& content = kit_.panel(name + "Content", &v, UiAnchor::Left, {width / 2, 0}, {width, size.y});
        content.get<UiRect>()->pivot = {0.5f, 0.5f};
        l.view->content = content.get<UiRect>();
        l.content = &content;
        // Cards that fit are spread over the whole viewport.
        if (l.step * float(cards) < size.x) l.step = size.x / float(cards);
        return l;
    }

    SceneObject& shopCard(const std::string& name, const CardList& l, size_t i, float height) {
        Vec2 p = l.cardPos(i);
        // Turns a position measured from the content's left edge into one measured from its
        // centre, where the card is anchored. With a content of 1548, card 0 goes from 129 to 129
        // - 774 = -645.
        p.x -= l.content->get<UiRect>()->size.x / 2;
        UiImage* c = kit_.image(name, l.content, UiAnchor::Center, p, {l.cardWidth, height}, "ui/shop_card");
        c->preserveAspect = false;
        // The card lets touches through to the viewport behind it, so that the list can be dragged
        // by the cards themselves. The buttons on the card are separate widgets and still take
        // their own clicks.
        c->raycastTarget = false;
        return c->object();
    }

    // A card's cover while its world is locked; the cover's tag names the world.
    SceneObject* worldCover(const std::string& name, SceneObject& cardObj, Vec2 size, int world) {
        SceneObject& cover = kit_.panel(name, &cardObj, UiAnchor::Center, {0, 0}, size);
        // The world number is stored as text in the tag, so "3" marks a cover that belongs to
        // world 3. Whoever lifts the covers can read it from the object without a table of its
        // own.
        cover.tag = std::to_string(world);
        UiImage* veil = cover.add<UiImage>();
        veil->color = rgb(0x3A1F35, 0.82f);
        picture(name + "Padlock", &cover, UiAnchor::Center, {0, 50}, {96, 112}, "ui/lock");
        bright(name + "Text", &cover, UiAnchor::Center, {0, -55}, {224, 100},
               std::string("Unlock\n") + kWorldCards[size_t(world)].name, kSmall);
        return &cover;
    }

    // Picture and name of one hat or mask. Prices and bonuses are not here; ClothShopMenu writes
    // them into the texts and buttons that garments() makes.
    struct Garment {
        const char* sprite;
        const char* name;
    };
    // The position is the item number used for buying, wearing and the sprite lists, so entries
    // must not be reordered. Item 0 is bare and free, and its picture is a menu icon rather than
    // something to wear.
    static constexpr std::array<Garment, ClothShopMenu::kItems> kHats = {{
        {"ui/icon_none", "No Hat"},
        {"character/hat", "Top Hat"},
        {"character/hat_1", "Cherry Beanie"},
        {"character/hat_2", "Crown"},
        {"character/hat_3", "Chef's Puff"},
        {"character/hat_4", "Party Cone"},
    }};
    // Numbered like the hats. Both lists share kItemWorld, so the hat and the mask of the same
    // number are unlocked by the same world.
    static constexpr std::array<Garment, ClothShopMenu::kItems> kMasks = {{
        {"ui/icon_none", "No Mask"},
        {"character/mask", "Domino"},
        {"character/mask_1", "Round Specs"},
        {"character/mask_2", "Heart Shades"},
        {"character/mask_3", "Star Shades"},
        {"character/mask_4", "Masquerade"},
    }};
    // The world whose unlock lifts the cover of items 3, 4 and 5.
    static constexpr int kItemWorld[ClothShopMenu::kItems] = {0, 0, 0, 1, 3, 4};

    // ClothShopMenu is looked up because it already exists in the scene, while the other shop
    // managers and PotionManager are created here. They have to be in place before the pages are
    // built, as each page writes its widgets into one of them.
    void shopScreen() {
        cloth_ = need<ClothShopMenu>("ClothShopMenu");
        powerupShop_ = s_.create("PowerupShopMenu").add<PowerupShopMenu>();
        vip_ = s_.create("VIPShopMenu").add<VIPShopMenu>();
        shop_ = s_.create("ShopMenu").add<ShopMenu>();
        potions_ = s_.create("PotionManager").add<PotionManager>();

        SceneObject& shopUI = screen("shopUI", 0.45f);
        SceneObject& panel = card("ShopPanel", shopUI, {-190, -20}, {1460, 900}, false, "Shop");
        closeButton("shopCloseBtn", panel, "ShopMenu.exitBtn", [m = shop_] { m->exitBtn(); });
        shop_->clothesBtn = tab("clothesBtn", panel, {-430, 315}, 360, "Clothes", "ShopMenu.clothesBtnClick",
                                [m = shop_] { m->clothesBtnClick(); });
        shop_->powerupBtn = tab("powerupBtn", panel, {-30, 315}, 360, "Powerups", "ShopMenu.powerupBtnClick",
                                [m = shop_] { m->powerupBtnClick(); });
        shop_->vipBtn = tab("vipBtn", panel, {370, 315}, 360, "Exchange", "ShopMenu.vipBtnClick",
                            [m = shop_] { m->vipBtnClick(); });

        // The three pages must be built before scrollRects is filled, because that list reads the
        // scroll objects which they store in their managers.
        clothScreen(panel);
        powerupScreen(panel);
        exchangeScreen(panel);

        shop_->rightScrollBtn = round("rightScrollBtn", &panel, UiAnchor::Center, {672, 20}, 110, Role::Secondary,
                                      "ui/icon_arrow_right", "ShopMenu.scrollRightDown",
                                      [m = shop_] { m->scrollRightDown(); });
        shop_->leftScrollBtn = round("leftScrollBtn", &panel, UiAnchor::Center, {-672, 20}, 110, Role::Secondary,
                                     "ui/icon_arrow_left", "ShopMenu.scrollLeftDown",
                                     [m = shop_] { m->scrollLeftDown(); });
        // The lists begin at their left end, so there is nothing to go back to yet.
        shop_->leftScrollBtn->object().hide();
        // The lists the arrows follow, in the order that decides when several are up; the
        // exchange pages (4 and 5) fit as they are and never show the arrows.
        shop_->scrollRects = {cloth_->hatScroll->get<UiScrollView>(),       cloth_->maskScroll->get<UiScrollView>(),
                              powerupShop_->timeScroll->get<UiScrollView>(), powerupShop_->ghostScroll->get<UiScrollView>(),
                              vip_->taffyScroll->get<UiScrollView>(),        vip_->coinScroll->get<UiScrollView>()};
        // Beside the panel, under the balances: the character in what it wears.
        picture("ShopStage", &shopUI, UiAnchor::Right, {-200, -200}, {300, 436}, "ui/preview_stage");
        // Looked up with find() rather than require(): without a character in the scene the stage
        // stays empty and the rest of the shop still works.
        if (SceneObject* character = s_.find("PlayerAnimator"))
            preview("ShopPreview", shopUI, *character, {-200, -210}, UiAnchor::Right, 175);
        shop_->shopUI = &shopUI;
        shopUI.hide();
        // These buttons belong to the run's controls and not to this screen. They are made here
        // because PotionManager, which they call, was created at the top of this method.
        potionButtons();
    }

    // A screen of the shop fills the panel below the tabs.
    SceneObject& shopPage(const std::string& name, SceneObject& panel) {
        // A page has the size and centre of the whole panel, so positions on it read like
        // positions on the panel. It starts hidden, and which page shows is left to ShopMenu.
        SceneObject& page = kit_.panel(name, &panel, UiAnchor::Stretch, {0, 0}, {0, 0});
        page.hide();
        return page;
    }

    void clothScreen(SceneObject& panel) {
        SceneObject& page = shopPage("clothShopUI", panel);
        cloth_->clothShopUI = &page;
        cloth_->hatBtn = tab("hatBtn", page, {-140, 205}, 260, "Hats", "ClothShopMenu.hatBtnClick",
                             [m = cloth_] { m->hatBtnClick(); }, kBody);
        cloth_->maskBtn = tab("maskBtn", page, {140, 205}, 260, "Masks", "ClothShopMenu.maskBtnClick",
                              [m = cloth_] { m->maskBtnClick(); }, kBody);
        garments(page, "hat", kHats, true);
        garments(page, "mask", kMasks, false);
        // garments() leaves both lists hidden, so one has to be shown to begin with. Disabling its
        // tab goes with it: that is what colours the tab gold and marks hats as the list in view.
        cloth_->hatScroll->show();
        cloth_->hatBtn->setInteractable(false);
        charmsAndParachutes(page);
    }

    // Hats and masks share this one method, and the flag picks the list and the operation each
    // time. A change to the card layout then reaches both, but a new list in ClothShopMenu needs a
    // member for each of them.
    void garments(SceneObject& page, const std::string& stem, const std::array<Garment, ClothShopMenu::kItems>& items,
                  bool hats) {
        ClothShopMenu* m = cloth_;
        CardList l = cardList(stem + "Scroll", page, {0, -5}, {1230, 330}, items.size(), 240, 18);
        l.view->object().hide();
        (hats ? m->hatScroll : m->maskScroll) = &l.view->object();
        // The common front of the two buying handlers. With "WithCoin" added, the driver can buy
        // the second item for coins as "ClothShopMenu.BuyHatWithCoin 1".
        const std::string cls = hats ? "ClothShopMenu.BuyHat" : "ClothShopMenu.BuyMask";
        for (size_t i = 0; i < items.size(); ++i) {
            // A copy of the index for the callbacks, which run long after the loop has ended and
            // need their own value.
            const int n = int(i);
            const std::string id = stem + std::to_string(i);
            SceneObject& c = shopCard(id + "Card", l, i, 330);
            picture(id + "Look", &c, UiAnchor::Center, {0, 92}, {160, 118}, items[i].sprite);
            ink(id + "Name", &c, UiAnchor::Center, {0, 15}, {236, 44}, items[i].name, kSmall + 2);
            UiText* bonus = ink(id + "Bonus", &c, UiAnchor::Center, {0, -20}, {236, 40}, "", kSmall);
            (hats ? m->hatBonusTexts : m->maskBonusTexts).push_back(bonus);

            UiButton* coin = argued(priceButton(id + "BuyBtn", &c, {0, -68}, 200, Role::Coin, "0", "hud/icon_coin",
                                                cls + "WithCoin",
                                                [m, n, hats] { hats ? m->BuyHatWithCoin(n) : m->BuyMaskWithCoin(n); }),
                                    n);
            UiButton* gem = argued(priceButton(id + "GemBtn", &c, {0, -130}, 200, Role::Gem, "0", "ui/icon_gem",
                                               cls + "WithGem",
                                               [m, n, hats] { hats ? m->BuyHatWithGem(n) : m->BuyMaskWithGem(n); }),
                                   n);
            // Placed midway between the two price buttons, which are at -68 and -130. It takes
            // their place once the item is owned, so it must not be shown together with them.
            UiButton* wear = argued(wide(id + "EquibBtn", &c, {0, -100}, 200, Role::Go, "Select", nullptr,
                                         hats ? "ClothShopMenu.WearHat" : "ClothShopMenu.WearMask",
                                         [m, n, hats] { hats ? m->WearHat(n) : m->WearMask(n); }, kBody),
                                    n);
            // Items below kFirstWorldItem need no world and get a null entry instead of a cover,
            // which keeps the list indexed by item number. The cover is created after the buttons,
            // so it lies over them.
            SceneObject* cover = i >= size_t(ClothShopMenu::kFirstWorldItem)
                                     ? worldCover(id + "GrayBtn", c, {232, 322}, kItemWorld[i])
                                     : nullptr;
            // The starting state before any saved purchase is applied: item 0 is free and can be
            // chosen, and the others can only be bought. Exactly one of the two kinds of button is
            // visible on each card.
            if (i == 0) {
                coin->object().hide();
                gem->object().hide();
            } else {
                wear->object().hide();
            }
            (hats ? m->hatBuyBtns : m->maskBuyBtns).push_back(&coin->object());
            (hats ? m->hatGemBtns : m->maskGemBtns).push_back(&gem->object());
            (hats ? m->hatGrayBtns : m->maskGrayBtns).push_back(cover);
            (hats ? m->hatEquibBtns : m->maskEquibBtns).push_back(&wear->object());
            // The picture on card 0 is a menu icon, which must not end up on the character's head.
            // -1 stands for no sprite in its place, so choosing item 0 leaves the head bare.
            const SpriteId look = i == 0 ? SpriteId(-1) : kit_.sprite(items[i].sprite);
            (hats ? m->hatSprites : m->maskSprites).push_back(look);
        }
    }

    // The free charms and parachutes, under the hats and masks: round controls that wear them at once.
    void charmsAndParachutes(SceneObject& page) {
        ClothShopMenu* m = cloth_;
        struct Charm {
            const char* sprite;
            const char* handler;
            // Counts within the charm's own family, not along the table. The fourth entry is charm
            // 0 of the Mp family, for example, so this is what is passed on and not the position
            // in the list.
            int index;
        };
        // Taking a charm off has no operation of its own: the first entry wears the both-charm 0,
        // whose sprite is set to none below.
        const Charm charms[] = {
            {"ui/icon_none", "ClothShopMenu.WearBothCharm", 0},        {"character/charm_hp_0", "ClothShopMenu.WearHpCharm", 0},
            {"character/charm_hp_1", "ClothShopMenu.WearHpCharm", 1},  {"character/charm_mp_0", "ClothShopMenu.WearMpCharm", 0},
            {"character/charm_mp_1", "ClothShopMenu.WearMpCharm", 1},  {"character/charm_both_1", "ClothShopMenu.WearBothCharm", 1},
        };
        ink("charmTitle", &page, UiAnchor::Center, {-300, -192}, {760, 48}, "Charms, free to wear", kBody - 2);
        // Six controls of 120 with a gap of 12 need 792 of the 800 px, so they fit and are spread
        // out slightly.
        CardList cl = cardList("charmScroll", page, {-300, -300}, {800, 150}, std::size(charms), 120, 12);
        m->charmScroll = &cl.view->object();
        for (size_t i = 0; i < std::size(charms); ++i) {
            const Charm& ch = charms[i];
            Vec2 p = cl.cardPos(i);
            p.x -= cl.content->get<UiRect>()->size.x / 2;
            const std::string h = ch.handler;
            const int n = ch.index;
            std::function<void()> fn;
            // The handler name alone decides what a click does, so the name the driver uses and
            // the method called stay together. Any other name falls through to WearBothCharm, so a
            // new charm family needs its own branch here.
            if (h == "ClothShopMenu.WearHpCharm") fn = [m, n] { m->WearHpCharm(n); };
            else if (h == "ClothShopMenu.WearMpCharm") fn = [m, n] { m->WearMpCharm(n); };
            else fn = [m, n] { m->WearBothCharm(n); };
            argued(round("charmBtn" + std::to_string(i), cl.content, UiAnchor::Center, p, 120, Role::Secondary,
                         ch.sprite, ch.handler, fn),
                   n);
        }
        // These lists are indexed by the number that the wearing calls pass on, so each sprite is
        // loaded under its own number.
        for (int k = 0; k < ClothShopMenu::kHpCharms; ++k)
            m->charmHpSprites.push_back(kit_.sprite("character/charm_hp_" + std::to_string(k)));
        for (int k = 0; k < ClothShopMenu::kMpCharms; ++k)
            m->charmMpSprites.push_back(kit_.sprite("character/charm_mp_" + std::to_string(k)));
        // Entry 0 means no charm, which is how WearBothCharm(0) clears what is worn.
        m->charmBothSprites = {-1, kit_.sprite("character/charm_both_1")};

        ink("parachuteTitle", &page, UiAnchor::Center, {450, -192}, {500, 48}, "Parachutes", kBody - 2);
        CardList pl = cardList("parachuteScroll", page, {450, -300}, {460, 150}, ClothShopMenu::kParachutes, 120, 12);
        m->parachuteScroll = &pl.view->object();
        // The order is the parachute number. The same names serve for the buttons and for
        // parachuteSprites, so what the shop shows is what is worn.
        static constexpr const char* kChutes[ClothShopMenu::kParachutes] = {"character/parachute", "character/parachute_1",
                                                                            "character/parachute_2"};
        for (int i = 0; i < ClothShopMenu::kParachutes; ++i) {
            Vec2 p = pl.cardPos(size_t(i));
            p.x -= pl.content->get<UiRect>()->size.x / 2;
            argued(round("parachuteBtn" + std::to_string(i), pl.content, UiAnchor::Center, p, 120, Role::Secondary,
                         kChutes[i], "ClothShopMenu.WearParachute", [m, i] { m->WearParachute(i); }),
                   i);
            m->parachuteSprites.push_back(kit_.sprite(kChutes[i]));
        }
        // The parts of the character that the shop dresses. They are required, not merely looked
        // for, so the character's rig has to be in the scene before the menus are built.
        m->hatObject = &s_.require(rig::kHat);
        m->maskObject = &s_.require(rig::kMask);
        m->charmObject = &s_.require(rig::kCharm);
        // Taken from the player and not looked up by name, so PlayerController must already have
        // it when the shop is built.
        m->parachuteObject = player_->parachuteObject;
    }

    struct PowerupCard {
        // Used in two ways: as the stem of the widgets' names and as the key passed to
        // timeIncrease(). Renaming one for the sake of the layout would also change which powerup
        // is extended.
        const char* name;
        const char* title;
        const char* icon;
    };
    // The order is the argument the driver uses and the index into poweruSeconds and powerupBuys.
    static constexpr PowerupCard kPowerupCards[PowerupShopMenu::kPowerups] = {
        {"magnetTime", "Magnet", "powerups/magnet"},         {"shieldTime", "Shield", "powerups/shield"},
        {"ghostTime", "Ghost", "powerups/ghost"},            {"nomanaTime", "Energy", "powerups/nomana"},
        {"doublecoinTime", "Double Coins", "powerups/doublecoin"}, {"sweetcandyTime", "Sweet Candy", "powerups/sweetcandy"},
    };
    struct GhostCard {
        const char* sprite;
        const char* name;
        const char* bonus;
    };
    // The position is the ghost number passed to BuyGhostWithGem() and changeGhost(). Entry 0 is
    // the free one. The bonus lines are captions; the effects themselves are not set from here.
    static constexpr GhostCard kGhostCards[PowerupShopMenu::kGhostLooks] = {
        {"character/ghost", "Meringue", "Just floats"},
        {"effects/ghost_1", "Berry Boo", "Refills both bars"},
        {"effects/ghost_2", "Gold Gobbler", "Magnet, x2 coins"},
        {"effects/ghost_3", "Rainbow Wisp", "Sweet candy"},
    };

    void powerupScreen(SceneObject& panel) {
        PowerupShopMenu* m = powerupShop_;
        SceneObject& page = shopPage("powerupShopUI", panel);
        m->powerupShopUI = &page;
        m->timeBtn = tab("timeBtn", page, {-140, 205}, 260, "Durations", "PowerupShopMenu.timeBtnClick",
                         [m] { m->timeBtnClick(); }, kBody);
        m->ghostBtn = tab("ghostBtn", page, {140, 205}, 260, "Ghosts", "PowerupShopMenu.ghostBtnClick",
                          [m] { m->ghostBtnClick(); }, kBody);

        CardList tl = cardList("timeScroll", page, {0, -5}, {1230, 330}, PowerupShopMenu::kPowerups, 240, 18);
        m->timeScroll = &tl.view->object();
        for (size_t i = 0; i < PowerupShopMenu::kPowerups; ++i) {
            const PowerupCard& pc = kPowerupCards[i];
            const std::string id = std::string(pc.name);
            SceneObject& c = shopCard(id + "Card", tl, i, 330);
            picture(id + "Look", &c, UiAnchor::Center, {0, 88}, {125, 125}, pc.icon);
            ink(id + "Name", &c, UiAnchor::Center, {0, 5}, {236, 44}, pc.title, kSmall + 2);
            m->poweruSeconds.push_back(ink(id + "Seconds", &c, UiAnchor::Center, {0, -38}, {236, 44}, "", kBody));
            // Copied into a string so that the callback owns the key. It passes this name to
            // timeIncrease(), while the button's argument is the number.
            const std::string name = pc.name;
            // The driver names the powerup by its place in the list: "PowerupShopMenu.timeIncrease 0".
            m->powerupBuys.push_back(argued(priceButton(id + "Buy", &c, {0, -108}, 210, Role::Coin, "0", "hud/icon_coin",
                                                        "PowerupShopMenu.timeIncrease",
                                                        [m, name] { m->timeIncrease(name); }),
                                            int(i)));
        }
        // The durations list is left visible and the ghosts list is hidden below, so this tab
        // starts as the chosen one.
        m->timeBtn->setInteractable(false);

        CardList gl = cardList("ghostScroll", page, {0, -5}, {1230, 330}, PowerupShopMenu::kGhostLooks, 280, 20);
        m->ghostScroll = &gl.view->object();
        gl.view->object().hide();
        for (size_t i = 0; i < PowerupShopMenu::kGhostLooks; ++i) {
            const GhostCard& g = kGhostCards[i];
            const int n = int(i);
            const std::string id = "ghost" + std::to_string(i);
            SceneObject& c = shopCard(id + "Card", gl, i, 330);
            picture(id + "Look", &c, UiAnchor::Center, {0, 85}, {110, 137}, g.sprite);
            ink(id + "Name", &c, UiAnchor::Center, {0, 0}, {270, 44}, g.name, kSmall + 2);
            ink(id + "Bonus", &c, UiAnchor::Center, {0, -40}, {270, 40}, g.bonus, kSmall);
            UiButton* buy = argued(priceButton(id + "BuyBtn", &c, {0, -108}, 220, Role::Gem, "0", "ui/icon_gem",
                                               "PowerupShopMenu.BuyGhostWithGem", [m, n] { m->BuyGhostWithGem(n); }),
                                   n);
            UiButton* wear = argued(wide(id + "EquibBtn", &c, {0, -108}, 220, Role::Go, "Select", nullptr,
                                         "PowerupShopMenu.changeGhost", [m, n] { m->changeGhost(n); }, kBody),
                                    n);
            // Both buttons lie at the same place on the card, so one of them has to be hidden.
            // Ghost 0 is owned from the start and shows Select; the others show their price.
            if (i == 0) buy->object().hide();
            else wear->object().hide();
            m->ghostBuyBtns.push_back(&buy->object());
            m->ghostEquibBtns.push_back(&wear->object());
        }
        potionChoices(page);
    }

    // The potions under the lists: the kind drunk in runs, and one more of a kind.
    void potionChoices(SceneObject& page) {
        PowerupShopMenu* m = powerupShop_;
        // Runs twice, with 1 for health and then 0 for energy. The number serves as a flag that
        // picks the side of the page, the names, the sprites and the manager's lists, so both
        // halves keep the same layout.
        for (int health = 1; health >= 0; --health) {
            const float x0 = health ? -300.0f : 380.0f;
            const std::string stem = health ? "hpPotion" : "mpPotion";
            ink(stem + "Title", &page, UiAnchor::Center, {x0, -188}, {620, 48},
                health ? "Health potion for runs" : "Energy potion for runs", kBody - 2);
            CardList l = cardList(stem + "Scroll", page, {x0, -305}, {560, 170}, PotionManager::kKinds, 150, 20);
            (health ? m->hpPotionScroll : m->mpPotionScroll) = &l.view->object();
            for (int k = 0; k < PotionManager::kKinds; ++k) {
                Vec2 p = l.cardPos(size_t(k));
                p.x -= l.content->get<UiRect>()->size.x / 2;
                const std::string id = stem + std::to_string(k);
                const std::string sprite = (health ? "ui/potion_hp_" : "ui/potion_mp_") + std::to_string(k);
                // The potion sits a little left of and above the middle of its place, which leaves
                // the right side for the plus button over the count. All three are children of the
                // list's content, so they scroll together.
                UiButton* pick = argued(
                    round(id + "SelectBtn", l.content, UiAnchor::Center, {p.x - 18, p.y + 10}, 120, Role::Secondary,
                          sprite.c_str(), health ? "PowerupShopMenu.selectHpPotion" : "PowerupShopMenu.selectMpPotion",
                          [m, k, health] { health ? m->selectHpPotion(k) : m->selectMpPotion(k); }),
                    k);
                argued(round(id + "AddBtn", l.content, UiAnchor::Center, {p.x + 50, p.y + 55}, 64, Role::Go,
                             "ui/icon_plus", health ? "PowerupShopMenu.buyHpPotion" : "PowerupShopMenu.buyMpPotion",
                             [m, k, health] { health ? m->buyHpPotion(k) : m->buyMpPotion(k); }),
                       k);
                UiText* count = bright(id + "Count", l.content, UiAnchor::Center, {p.x + 45, p.y - 45}, {90, 44}, "x0",
                                       kSmall + 2);
                (health ? m->hpSelectBtns : m->mpSelectBtns).push_back(pick);
                (health ? m->hpPotionCountTexts : m->mpPotionCountTexts).push_back(count);
            }
            // Marks kind 0 as the chosen one until a saved choice is applied. It has to follow the
            // inner loop, because it works on the list of buttons which that loop fills.
            ShopKit::choose(health ? m->hpSelectBtns : m->mpSelectBtns, 0);
        }
    }

    void exchangeScreen(SceneObject& panel) {
        VIPShopMenu* m = vip_;
        SceneObject& page = shopPage("vipShopUI", panel);
        m->vipShopUI = &page;
        m->taffyBtn = tab("taffyBtn", page, {-140, 205}, 260, "Taffy", "VIPShopMenu.taffyBtnClick",
                          [m] { m->taffyBtnClick(); }, kBody);
        m->coinBtn = tab("coinBtn", page, {140, 205}, 260, "Coins", "VIPShopMenu.coinBtnClick",
                         [m] { m->coinBtnClick(); }, kBody);

        // One card of the taffy page. It carries its action as a function, as the three trades
        // call different methods instead of one method with a number.
        struct Trade {
            const char* stem;
            const char* gives;
            const char* icon;
            const char* needs;
            Role role;
            const char* label;
            const char* labelIcon;
            const char* handler;
            std::function<void()> fn;
        };
        // The amounts and prices are captions only; what a trade really costs and pays is decided
        // in VIPShopMenu. A change there has to be repeated in these strings.
        const Trade trades[3] = {
            {"taffyCoin", "100 Coins", "hud/icon_coin", "10 taffy + a video", Role::Video, "Watch", "ui/icon_video",
             "VIPShopMenu.taffyCoinClick", [m] { m->taffyCoinClick(); }},
            {"taffyCoin20", "100 Coins", "hud/icon_coin", "20 taffy", Role::Coin, "20", "hud/icon_taffy",
             "VIPShopMenu.taffyCoin20Click", [m] { m->taffyCoin20Click(); }},
            {"taffyGem", "10 Gems", "ui/icon_gem", "10 taffy + a video", Role::Video, "Watch", "ui/icon_video",
             "VIPShopMenu.taffyGemClick", [m] { m->taffyGemClick(); }},
        };
        CardList tl = cardList("taffyScroll", page, {0, -5}, {1230, 330}, 3, 330, 30);
        m->taffyScroll = &tl.view->object();
        for (size_t i = 0; i < 3; ++i) {
            const Trade& t = trades[i];
            SceneObject& c = shopCard(std::string(t.stem) + "Card", tl, i, 330);
            picture(std::string(t.stem) + "Look", &c, UiAnchor::Center, {0, 90}, {120, 120}, t.icon);
            ink(std::string(t.stem) + "Gives", &c, UiAnchor::Center, {0, -5}, {320, 50}, t.gives, kBody);
            ink(std::string(t.stem) + "Needs", &c, UiAnchor::Center, {0, -50}, {320, 40}, std::string("for ") + t.needs,
                kSmall);
            UiButton* b = priceButton(std::string(t.stem) + "Btn", &c, {0, -110}, 240, t.role, t.label, t.labelIcon,
                                      t.handler, t.fn);
            // The role doubles as the sign that the trade needs a video. Of the three trades,
            // numbers 0 and 2 do, so testing for 0 is enough to tell their fields apart. Another
            // video trade would need a field of its own, or it would replace taffyGemBtn.
            if (t.role == Role::Video) {
                // Usable only while a video is ready (the ad controller says when).
                b->setInteractable(false);
                (i == 0 ? m->taffyCoinBtn : m->taffyGemBtn) = &b->object();
            }
        }

        CardList cl = cardList("coinScroll", page, {0, -5}, {1230, 330}, VIPShopMenu::kCoinPacks, 270, 24);
        m->coinScroll = &cl.view->object();
        cl.view->object().hide();
        static constexpr const char* kPackLooks[VIPShopMenu::kCoinPacks] = {"ui/coins_1", "ui/coins_2", "ui/coins_3",
                                                                            "ui/coins_4"};
        for (int i = 0; i < VIPShopMenu::kCoinPacks; ++i) {
            const std::string id = "coinPack" + std::to_string(i);
            SceneObject& c = shopCard(id + "Card", cl, size_t(i), 330);
            picture(id + "Look", &c, UiAnchor::Center, {0, 85}, {150, 130}, kPackLooks[i]);
            // Left empty for VIPShopMenu to fill with what the pack holds. The text and the button
            // are pushed in pack order, so the pack number indexes both lists.
            UiText* gives = ink(id + "Gives", &c, UiAnchor::Center, {0, -20}, {260, 50}, "", kBody);
            m->coinPackTexts.push_back(gives);
            UiButton* b = argued(priceButton(id + "Btn", &c, {0, -108}, 220, Role::Gem, "0", "ui/icon_gem",
                                             "VIPShopMenu.buyCoin", [m, i] { m->buyCoin(i); }),
                                 i);
            m->coinPackBtns.push_back(&b->object());
        }
        ink("exchangeHint", &page, UiAnchor::Center, {0, -250}, {1300, 100},
            "Taffy is picked up on the course.\nGems come from daily rewards and from taffy.", kBody);
        // Taffy is the list in view first. The coin list was hidden when it was made, and the
        // disabled tab marks the choice.
        m->taffyScroll->show();
        m->taffyBtn->setInteractable(false);
    }

    // The run screen's two potion buttons, beside the bars they fill, with the count of the chosen
    // kind; the bottom corners are the action buttons'.
    void potionButtons() {
        // The run's controls must have been built before the menus. As children of that object the
        // buttons are shown and hidden along with the rest of it.
        SceneObject& controls = s_.require("controlUI");
        PotionManager* m = potions_;
        for (int health = 1; health >= 0; --health) {
            const std::string stem = health ? "hpPotionBtn" : "mpPotionBtn";
            // Centres at 655 and 770 with a size of 104 leave 11 px between the buttons. The
            // picture is that of kind 0; PotionManager holds the button and can change it to the
            // chosen kind.
            UiButton* b = round(stem, &controls, UiAnchor::TopLeft, {health ? 655.0f : 770.0f, -74}, 104,
                                Role::Secondary, health ? "ui/potion_hp_0" : "ui/potion_mp_0",
                                health ? "PotionManager.useHpPotion" : "PotionManager.useMpPotion",
                                [m, health] { health ? m->useHpPotion() : m->useMpPotion(); });
            UiText* count = bright(stem + "Count", &b->object(), UiAnchor::Center, {62, -22}, {60, 44}, "0", kSmall + 4);
            (health ? m->hpPotionBtn : m->mpPotionBtn) = b;
            (health ? m->hpNumberTxt : m->mpNumberTxt) = count;
        }
    }

    // ---------------------------------------------------------------- the screens over a run

    void pauseScreen() {
        SceneObject& pauseUI = screen("pauseUI", 0.45f);
        // Right of the middle: the mission panel shows beside it.
        SceneObject& panel = card("PausePanel", pauseUI, {130, -10}, {720, 560}, true, "Paused");
        // This screen has its own pair of icons, apart from those of the title screen.
        // AudioManager needs both pairs, because a change made on one screen has to show on the
        // other.
        UiImage* soundIcon = nullptr;
        UiImage* musicIcon = nullptr;
        round("pauseSoundBtn", &panel, UiAnchor::Center, {-90, 115}, 130, Role::Secondary, "ui/icon_sound_on",
              "AudioManager.muteSound", [a = audio_] { a->muteSound(); }, &soundIcon);
        round("pauseMusicBtn", &panel, UiAnchor::Center, {90, 115}, 130, Role::Secondary, "ui/icon_music_on",
              "AudioManager.muteWorldMusic", [a = audio_] { a->muteWorldMusic(); }, &musicIcon);
        audio_->soundPauseImage = soundIcon;
        audio_->musicPauseImage = musicIcon;
        wide("resumeBtn", &panel, {0, -35}, 440, Role::Go, "Resume", "ui/icon_play", "PauseMenu.resumeGame",
             [m = pause_] { m->resumeGame(); });
        wide("tomenuBtn", &panel, {0, -185}, 440, Role::Close, "End Run", "ui/icon_home", "PauseMenu.tomenuGame",
             [m = pause_] { m->tomenuGame(); });
        pause_->pauseUI = &pauseUI;
        pauseUI.hide();
    }

    void resumeScreen() {
        // The run's HUD stays touchable through the countdown. The countdown's own pause button
        // lies exactly over the HUD's, so one pause button shows, where it always is.
        SceneObject& resumeUI = screen("resumeUI", 0.2f);
        // screen() puts an image over the whole canvas, and that image would otherwise take each
        // touch. With this off, presses fall through to the HUD, and the widgets created below
        // still get theirs.
        resumeUI.get<UiImage>()->raycastTarget = false;
        UiImage* badge = picture("CountdownCard", &resumeUI, UiAnchor::Center, {0, 20}, {420, 330}, "ui/panel_small");
        badge->preserveAspect = false;
        UiText* digit = bright("counterDown", &badge->object(), UiAnchor::Center, {0, 40}, {300, 240}, "3", 190,
                               rgb(0xFF9CC3));
        digit->outlineWidth = 10;
        ink("CountdownHint", &badge->object(), UiAnchor::Center, {0, -105}, {380, 70}, "Get ready!", kButton);
        // Position and size are the constants shared with the HUD, not copied numbers, so the two
        // buttons stay on top of each other when the HUD's is moved.
        kit_.button("resumePauseBtn", &resumeUI, UiAnchor::Top, kHudPauseButtonPos, kHudPauseButtonSize, "hud/btn_pause",
                    "ResumeMenu.pauseBtn", clicking([m = resume_] { m->pauseBtn(); }));
        resume_->resumeUI = &resumeUI;
        resume_->counterDown = digit;
        resumeUI.hide();
    }

    void revivalScreen() {
        SceneObject& revivalUI = screen("revivalUI", 0.45f);
        SceneObject& panel = card("RevivalPanel", revivalUI, {0, 0}, {1000, 660}, false, "Oh no!");
        ink("RevivalQuestion", &panel, UiAnchor::Center, {0, 185}, {900, 80}, "Keep running?", kHeading);
        picture("RevivalHeart", &panel, UiAnchor::Center, {0, 70}, {130, 130}, "hud/icon_health");

        UiButton* free = wide("freeRevive", &panel, {0, -90}, 480, Role::Go, "Revive Free", "ui/icon_play",
                              "RevivalMenu.freeReviveBtn", [m = revival_] { m->freeReviveBtn(); });
        // The gem and video buttons stand side by side on the same line as the free one. The free
        // button spans -240 to 240 and the gem button -435 to -15, so RevivalMenu can show either
        // the free button or the pair, but not both.
        UiButton* gem = wide("payGemRevive", &panel, {-225, -90}, 420, Role::Gem, "5", "ui/icon_gem",
                             "RevivalMenu.payGemReviveBtn", [m = revival_] { m->payGemReviveBtn(); }, kHeading);
        UiButton* video = wide("videoAdRevive", &panel, {225, -90}, 420, Role::Video, "Watch", "ui/icon_video",
                               "RevivalMenu.videoAdReviveBtn", [m = revival_] { m->videoAdReviveBtn(); });
        // No video is on offer until the ad controller has one loaded.
        video->setInteractable(false);
        wide("revivalExitBtn", &panel, {0, -240}, 380, Role::Close, "Give Up", "ui/icon_close", "RevivalMenu.exitBtn",
             [m = revival_] { m->exitBtn(); });

        revival_->revivalUI = &revivalUI;
        revival_->freeRevive = &free->object();
        revival_->payGemRevive = &gem->object();
        revival_->videoAdRevive = &video->object();
        // The label is found under the button's name with "Text" added, as wide() names it.
        // Renaming the button means changing this line too.
        revival_->gemToReviveText = gem->object().findChild("payGemReviveText")->get<UiText>();
        revival_->gemToReviveText->shrinkToFit = true;  // the price doubles with every revival
        revivalUI.hide();
    }

    void deathScreen() {
        SceneObject& deathUI = screen("deathUI", 0.45f);
        SceneObject& panel = card("DeathPanel", deathUI, {0, 0}, {1000, 700}, false, "Run Over");
        ink("DeathCheer", &panel, UiAnchor::Center, {0, 240}, {900, 80}, "Sweet run!", kHeading);
        // Under the cheer: the best distance so far, or the news that this run is it.
        death_->bestText = ink("bestText", &panel, UiAnchor::Center, {0, 178}, {700, 50}, "Best 0", kBody);
        UiText* record = bright("newRecordUI", &panel, UiAnchor::Center, {0, 178}, {700, 60}, "New record!", kButton,
                                kGold);
        record->outlineWidth = 5;
        death_->newRecordUI = &record->object();
        record->object().hide();
        // One row per result pill. The out field is the address of a DeathMenu pointer that
        // receives the number's text, as in the counter panel.
        struct Result {
            const char* stem;
            const char* icon;
            Vec2 pos;
            Color color;
            UiText** out;
        };
        const Result results[4] = {
            {"meter", "hud/icon_meter", {-175, 95}, kWhite, &death_->meterText},
            {"coin", "hud/icon_coin", {175, 95}, kGold, &death_->coinText},
            {"candy", "hud/icon_candy", {-175, -10}, kWhite, &death_->candyText},
            {"taffy", "hud/icon_taffy", {175, -10}, kPeach, &death_->taffyText},
        };
        for (const Result& r : results) {
            SceneObject& pill =
                picture(std::string(r.stem) + "Result", &panel, UiAnchor::Center, r.pos, {300, 90}, "hud/counter_panel")
                    ->object();
            picture(std::string(r.stem) + "ResultIcon", &pill, UiAnchor::Center, {-125, 0}, {80, 80}, r.icon);
            UiText* t = bright(std::string(r.stem) + "Text", &pill, UiAnchor::Center, {20, 0}, {210, 70}, "0", kCounter,
                               r.color);
            t->align = UiAlign::Right;
            // Results have no upper limit on their digits, and the distance in particular can grow
            // long, so the number shrinks instead of running over the icon.
            t->shrinkToFit = true;
            *r.out = t;
        }
        UiButton* twice = wide("doubleCoinBtn", &panel, {0, -132}, 460, Role::Video, "Double Coins", "ui/icon_video",
                               "DeathMenu.doubleCoinAd", [m = death_] { m->doubleCoinAd(); });
        // No video is on offer until the ad controller has one loaded.
        twice->setInteractable(false);
        wide("restartBtn", &panel, {-190, -268}, 360, Role::Go, "Again", "ui/icon_restart", "DeathMenu.restartGame",
             [m = death_] { m->restartGame(); });
        wide("deathExitBtn", &panel, {190, -268}, 360, Role::Secondary, "Home", "ui/icon_home", "DeathMenu.exitGame",
             [m = death_] { m->exitGame(); });
        death_->deathUI = &deathUI;
        // Kept as an object besides the button's own disabled state, so that DeathMenu can take
        // the offer away altogether.
        death_->doubleCoinBtn = &twice->object();
        deathUI.hide();
    }

    // ---------------------------------------------------------------- free gifts

    // The day's three gifts, side by side on cards: what each brings, and under it the video
    // button of the gift that is next, a padlock on the ones after it and a tick on the ones
    // already had. Once all three are had, a panel that says so in their place.
    void freeRewardScreen() {
        SceneObject& freeRewardUI = screen("freeRewardUI", 0.4f);
        // Left of the counter panel, which stays up beside it.
        SceneObject& panel = card("FreeRewardPanel", freeRewardUI, {-150, -10}, {1120, 720}, false, "Free Gifts");
        FreeRewardMenu* m = freeReward_;

        // The gifts and the come-tomorrow message are two panels of the same size on the same
        // spot, and FreeRewardMenu shows one of them. The close button and the card's title are
        // outside both, so they stay whichever is up.
        SceneObject& gifts = kit_.panel("rewardDialog", &panel, UiAnchor::Center, {0, 0}, {1120, 720});
        ink("FreeRewardHint", &gifts, UiAnchor::Center, {0, 235}, {1040, 60}, "Watch a video for each gift, three a day!",
            kBody + 2);
        static constexpr const char* kPiles[FreeRewardMenu::kRewards] = {"ui/coins_1", "ui/coins_2", "ui/coins_3"};
        for (int i = 0; i < FreeRewardMenu::kRewards; ++i) {
            const std::string n = std::to_string(i);
            // The amounts on the card are read from the menu's own reward table, so changing a
            // reward there changes what is shown here as well.
            const FreeRewardMenu::Reward& r = FreeRewardMenu::kRewardTable[size_t(i)];
            // Centres at -340, 0 and 340 with cards 310 wide leave 30 between them. The layout is
            // made for three gifts; a fourth would fall outside the panel.
            UiImage* face = picture("giftCard" + n, &gifts, UiAnchor::Center, {-340.0f + 340.0f * float(i), -40},
                                    {310, 400}, "ui/shop_card");
            face->preserveAspect = false;
            SceneObject& c = face->object();
            ink("giftName" + n, &c, UiAnchor::Center, {0, 160}, {280, 50}, "Gift " + std::to_string(i + 1), kBody + 4);
            picture("giftLook" + n, &c, UiAnchor::Center, {0, 75}, {150, 130}, kPiles[i]);
            // What the gift brings: coins in gold and gems in ice, each on its pill.
            struct Line {
                const char* stem;
                const char* icon;
                float amount;
                Color color;
                float y;
            };
            const Line lines[2] = {{"Coins", "hud/icon_coin", r.coins, kGold, -18},
                                   {"Gems", "ui/icon_gem", r.gems, kIce, -88}};
            for (const Line& l : lines) {
                SceneObject& pill = picture("gift" + std::string(l.stem) + n, &c, UiAnchor::Center, {0, l.y}, {230, 66},
                                            "hud/counter_panel")->object();
                pill.get<UiImage>()->preserveAspect = false;
                picture("gift" + std::string(l.stem) + "Icon" + n, &pill, UiAnchor::Center, {-78, 0}, {58, 58}, l.icon);
                // The table holds the amounts as fractional numbers, and the conversion drops
                // anything after the point: 50.0 is shown as "+50".
                UiText* t = bright("gift" + std::string(l.stem) + "Text" + n, &pill, UiAnchor::Center, {22, 0},
                                   {140, 56}, "+" + std::to_string(int(l.amount)), kButton, l.color);
                t->align = UiAlign::Right;
            }
            // The video button, the padlocked pill and the tick all use this place. Each gift adds
            // one entry to each of the three lists, and the menu is to leave one of the three
            // visible per gift.
            const Vec2 at{0, -172};
            UiButton* watch = wide("watchVideoBtn" + n, &c, at, 270, Role::Video, "Watch", "ui/icon_video",
                                   "FreeRewardMenu.watchVideoClick", [m] { m->watchVideoClick(); }, kButton - 4);
            // Usable only while a video is ready (the ad controller says when).
            watch->setInteractable(false);
            m->watchVideoBtns.push_back(&watch->object());

            SceneObject& lock = kit_.panel("lockVideoBtn" + n, &c, UiAnchor::Center, at, {270, 84});
            UiImage* lockFace = picture("lockVideoFace" + n, &lock, UiAnchor::Center, {0, 0}, {270, 84},
                                        "ui/button_wide_gray");
            lockFace->preserveAspect = false;
            picture("lockVideoIcon" + n, &lock, UiAnchor::Center, {-62, 4}, {48, 56}, "ui/lock");
            bright("lockVideoText" + n, &lock, UiAnchor::Center, {28, 4}, {150, 60}, "Later", kBody);
            m->lockVideoBtns.push_back(&lock);
            // The first gift is never locked.
            if (i == 0) lock.hide();

            SceneObject& done = kit_.panel("finishIcon" + n, &c, UiAnchor::Center, at, {270, 84});
            picture("finishIconTick" + n, &done, UiAnchor::Center, {-70, 0}, {76, 76}, "ui/icon_check");
            UiText* got = ink("finishIconText" + n, &done, UiAnchor::Center, {30, 0}, {170, 60}, "Got it!", kBody + 2);
            got->wrap = false;
            m->finishIcons.push_back(&done);
        }

        SceneObject& tomorrow = kit_.panel("comeTomDialog", &panel, UiAnchor::Center, {0, 0}, {1120, 720});
        picture("comeTomGift", &tomorrow, UiAnchor::Center, {0, 105}, {200, 200}, "ui/icon_gift");
        ink("comeTomTitle", &tomorrow, UiAnchor::Center, {0, -40}, {1000, 80}, "All three gifts are yours!", kHeading);
        ink("comeTomText", &tomorrow, UiAnchor::Center, {0, -130}, {1000, 70}, "New gifts come tomorrow.", kButton);
        tomorrow.hide();

        // Created after the two panels so that it lies above both and can be pressed whichever is
        // shown.
        closeButton("freeRewardCloseBtn", panel, "FreeRewardMenu.exitBtn", [m] { m->exitBtn(); });
        m->freeRewardUI = &freeRewardUI;
        m->rewardDialog = &gifts;
        m->comeTomDialog = &tomorrow;
        freeRewardUI.hide();
    }

    // The congratulation panel after a video has paid out: what it brought, and a button to go on.
    void congRewardPanel() {
        SceneObject& congRewardUI = screen("congRewardUI", 0.45f);
        SceneObject& panel = card("CongRewardPanel", congRewardUI, {0, 0}, {760, 480}, true, "Hooray!");
        picture("CongRewardStar", &panel, UiAnchor::Center, {0, 80}, {140, 140}, "ui/icon_star");
        // CongRewardMenu writes the line each time, and its length depends on what was paid out,
        // so it shrinks to stay within the panel.
        UiText* line = ink("congRewardText", &panel, UiAnchor::Center, {0, -35}, {700, 70}, "", kBody + 6);
        line->shrinkToFit = true;
        wide("congRewardOkBtn", &panel, {0, -150}, 340, Role::Go, "Great!", "ui/icon_check", "CongRewardMenu.exitBtn",
             [m = cong_] { m->exitBtn(); });
        cong_->congRewardUI = &congRewardUI;
        cong_->congRewardText = line;
        congRewardUI.hide();
    }

    // ---------------------------------------------------------------- side screens

    void closeButton(const std::string& name, SceneObject& panel, std::string handler, std::function<void()> fn) {
        // The centre is 20 px inside the panel's top right corner. With a size of 120 the button
        // sticks out 40 beyond the top and the right edge, so it takes little room from the panel.
        round(name, &panel, UiAnchor::TopRight, {-20, -20}, 120, Role::Close, "ui/icon_close", std::move(handler),
              std::move(fn));
    }

    void galleryScreen() {
        SceneObject& galleryUI = screen("galleryUI", 0.4f);
        SceneObject& panel = card("GalleryPanel", galleryUI, {0, -10}, {1000, 700}, false, "Gallery");
        // Goes through the same cards as the world selector, with the placeholder included, three
        // to a row. Card 4 gives x = 0 and y = 135 - 280 = -145. More than six cards would start a
        // third row, below the panel's edge.
        for (size_t i = 0; i < kWorldCards.size(); ++i) {
            const float x = -310.0f + 310.0f * float(i % 3);
            const float y = 135.0f - 280.0f * float(i / 3);
            const std::string stem = "galleryCard" + std::to_string(i);
            picture(stem + "Art", &panel, UiAnchor::Center, {x, y + 20}, {240, 140}, kWorldCards[i].sprite);
            picture(stem + "Frame", &panel, UiAnchor::Center, {x, y + 20}, {260, 160}, "ui/world_card_frame");
            // The number is captured by value for the callback. It is also the card's index in
            // getBtns, which is filled in the same order.
            const int n = int(i);
            UiButton* get = wide("getBtn" + std::to_string(i), &panel, {x, y - 100}, 200, Role::Coin, "Get", nullptr,
                                 "GalleryMenu.getBtn", [m = gallery_, n] { m->getBtn(n); }, kBody);
            gallery_->getBtns.push_back(&get->object());
        }
        closeButton("galleryCloseBtn", panel, "GalleryMenu.exitMenu", [m = gallery_] { m->exitMenu(); });
        gallery_->galleryUI = &galleryUI;
        galleryUI.hide();
    }

    void makeCandyScreen() {
        SceneObject& makeCandyUI = screen("makeCandyUI", 0.4f);
        SceneObject& panel = card("MakeCandyPanel", makeCandyUI, {0, -10}, {1000, 700}, false, "Make Candy");
        picture("MakeCandyBowl", &panel, UiAnchor::Center, {0, 150}, {190, 190}, "ui/icon_cake");
        for (int i = 0; i < 3; ++i) {
            // The three slots call the same operation without a number, so MakeCandyMenu is not
            // told which of them was pressed.
            UiButton* slot = round("addItemBtn" + std::to_string(i), &panel, UiAnchor::Center,
                                   {-190.0f + 190.0f * float(i), -25}, 140, Role::Secondary, nullptr,
                                   "MakeCandyMenu.addItem", [m = makeCandy_] { m->addItem(); });
            bright("addItemBtnPlus" + std::to_string(i), &slot->object(), UiAnchor::Center, {0, 6}, {120, 120}, "+",
                   kTitle);
        }
        ink("MakeCandyHint", &panel, UiAnchor::Center, {0, -135}, {860, 60}, "Recipes are still baking!", kBody);
        wide("cookBtn", &panel, {0, -245}, 400, Role::Go, "Cook", "ui/icon_cake", "MakeCandyMenu.cookBtn",
             [m = makeCandy_] { m->cookBtn(); });
        closeButton("makeCandyCloseBtn", panel, "MakeCandyMenu.exitMenu", [m = makeCandy_] { m->exitMenu(); });
        makeCandy_->makeCandyUI = &makeCandyUI;
        makeCandyUI.hide();
    }

    void exitScreen() {
        // Built after the other screens, so the question appears over whichever of them is open
        // when it is asked.
        SceneObject& exitUI = screen("exitUI", 0.5f);
        SceneObject& panel = card("ExitPanel", exitUI, {0, 0}, {720, 440}, true, "Leaving?");
        ink("ExitQuestion", &panel, UiAnchor::Center, {0, 65}, {640, 80}, "Leave Lollimere?", kHeading);
        wide("noBtn", &panel, {-160, -95}, 300, Role::Go, "Stay", "ui/icon_play", "ExitMenu.noBtn",
             [m = exit_] { m->noBtn(); });
        wide("yesBtn", &panel, {160, -95}, 300, Role::Close, "Leave", "ui/icon_exit", "ExitMenu.yesBtn",
             [m = exit_] { m->yesBtn(); });
        exit_->exitUI = &exitUI;
        exitUI.hide();
    }

    // ---------------------------------------------------------------- customisation

    // The skin and hair sets: set k is the k-th drawing of the part with the set's colour baked
    // into its pixels, so the renderers' own colour stays free for the run's transparency.
    struct LookSet {
        const char* name;
        // The colours that are multiplied into the part's pixels. Skin goes on the body and both
        // arms, so that they match; hair goes on the hair alone.
        Color skin, hair;
    };
    // The position is the set number used for the saved choice, for the variant of the drawing and
    // for the controls. Skin and hair are chosen separately, so a set merely supplies one colour
    // to each row.
    static constexpr LookSet kLookSets[CustomizeMenu::kSets] = {
        {"Bubblegum", rgb(0xFFB6D0), rgb(0xE8A25A)}, {"Vanilla", rgb(0xFFE2C0), rgb(0x9A5A3A)},
        {"Mint", rgb(0xB8F0D2), rgb(0xFF7FA6)},      {"Lemon", rgb(0xFFF0A0), rgb(0x6FC4FF)},
        {"Blueberry", rgb(0xB9D4FF), rgb(0x9FE06A)}, {"Grape", rgb(0xD9C2FF), rgb(0xB07CFF)},
    };
    // Sets from this number on lie under the VIP cover, here 4 and 5, Blueberry and Grape. The
    // cover's place is worked out from it, but its width is drawn for two columns.
    static constexpr int kFirstVipSet = 4;
    // Separate from the number of sets because faces have no colour variants and none of them is
    // behind the VIP cover.
    static constexpr int kFaces = 6;

    // "character/body" for k = 0, "character/body_<k>" after it.
    static std::string variant(const char* stem, int k) {
        return k == 0 ? std::string(stem) : std::string(stem) + "_" + std::to_string(k);
    }
    SpriteId tinted(const std::string& base, Color c) {
        // Needs the art library. The service is used here without a check, so lookSets() makes
        // sure that it exists before it calls this.
        ArtLibrary& art = *s_.service<ArtLibrary>();
        // Six hex digits and the closing zero take 7 of the 8 bytes. Each channel must be between
        // 0 and 1; adding 0.5 rounds to the nearest step instead of cutting off.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", unsigned(c.r * 255 + 0.5f), unsigned(c.g * 255 + 0.5f),
                      unsigned(c.b * 255 + 0.5f));
        // The colour is part of the new sprite's name, which keeps tints of one drawing apart: the
        // first set's body becomes "character/body#FFB6D0". The base drawing has to be in the
        // library already.
        return art.addTinted(base + "#" + hex, art.require(base), c);
    }

    // The sprite sets and the parts that wear them.
    void lookSets(SceneObject& character) {
        // The arms, hair and eyes hang under the body, so without a body none of them can be
        // found. Each missing part becomes a null renderer, not a missing entry, so the positions
        // in the lists stay the same.
        SceneObject* body = character.findChild(rig::kBody);
        auto renderer = [](SceneObject* o) { return o ? o->get<SpriteRenderer>() : nullptr; };
        SceneObject* eyes = body ? body->findChild(rig::kEyes) : nullptr;
        // The order is body, front arm, back arm, and the sprite lists below use the same one.
        // Entry j of a skin set goes onto renderer j, so changing the order in one place would put
        // an arm's picture on the body.
        customize_->skinSprites = {renderer(body), renderer(body ? body->findChild(rig::kArmFront) : nullptr),
                                   renderer(body ? body->findChild(rig::kArmBack) : nullptr)};
        customize_->hairSprites = {renderer(body ? body->findChild(rig::kHair) : nullptr)};
        customize_->eyesSprite = renderer(eyes);
        // Without an art library the renderers are wired but the sprite lists stay empty.
        // choiceIcon() tests for empty lists for this reason and leaves the controls without
        // pictures.
        if (!s_.service<ArtLibrary>()) return;
        CustomizeMenu& m = *customize_;
        for (int k = 0; k < CustomizeMenu::kSets; ++k) {
            const LookSet& set = kLookSets[k];
            // kSkinSets[k] is a pointer to the member list of set k, so the loop can fill the
            // menu's separately named lists by number. The body has a drawing for each set, while
            // the arms use the same drawing in another colour.
            m.*CustomizeMenu::kSkinSets[k] = {tinted(variant("character/body", k), set.skin),
                                              tinted("character/arm_front", set.skin),
                                              tinted("character/arm_back", set.skin)};
            m.*CustomizeMenu::kHairSets[k] = {tinted(variant("character/hair", k), set.hair)};
        }
        // Faces are loaded as they are, without a tint. Face 0 is "character/eyes", and the ones
        // after it carry their number.
        for (int k = 0; k < kFaces; ++k) m.eyesListSprite.push_back(kit_.sprite(variant("character/eyes", k)));
        // Until the saved choices are applied, the character already wears the first sets.
        for (size_t j = 0; j < m.skinSprites.size(); ++j)
            if (m.skinSprites[j]) m.skinSprites[j]->sprite = m.skin0Sprites[j];
        if (m.hairSprites[0]) m.hairSprites[0]->sprite = m.hair0Sprites[0];
    }

    // The character as the customisation screen shows it: every part of the rig in its rest pose,
    // back to front, following what the character wears.
    void preview(const std::string& name, SceneObject& parent, SceneObject& character, Vec2 at,
                 UiAnchor anchor = UiAnchor::Center, float pixelsPerUnit = 0) {
        // A small anchor object for the parts. Each part is placed from its centre, so moving this
        // one object moves the whole figure.
        SceneObject& root = kit_.panel(name, &parent, anchor, at, {10, 10});
        auto* view = root.add<CharacterPreview>();
        // 0 means that the caller has no wish, and CharacterPreview keeps its own scale. The shop
        // passes 175 for its stage. It has to be set before the parts are placed, since their
        // offsets are multiplied by it.
        if (pixelsPerUnit > 0) view->pixelsPerUnit = pixelsPerUnit;
        // A part found in the rig and its offset from the character's origin, in the rig's own
        // units.
        struct Placed {
            const SpriteRenderer* r;
            Vec2 offset;
        };
        std::vector<Placed> parts;
        // The walk uses an explicit stack, where each entry carries the offset summed up so far.
        // It starts from the character's children, so neither the character's place on the course
        // nor a sprite on the character object itself is included.
        std::vector<std::pair<SceneObject*, Vec2>> stack{{&character, Vec2{0, 0}}};
        while (!stack.empty()) {
            auto [o, base] = stack.back();
            stack.pop_back();
            for (SceneObject* child : o->children()) {
                const Vec3 local = child->localPosition();
                // Only positions are added up, not rotations or scales, which gives the rest pose.
                // A part at (0.2, 0.1) under a parent at (0, 0.5) ends up at (0.2, 0.6).
                const Vec2 offset{base.x + local.x, base.y + local.y};
                if (child->name() == rig::kParachute) continue;  // shown only while open
                if (const auto* r = child->get<SpriteRenderer>()) parts.push_back({r, offset});
                // Pushed even when the object has no sprite of its own, because parts can hang
                // under a plain joint. The parachute is left before this point, so anything
                // attached to it is skipped as well.
                stack.push_back({child, offset});
            }
        }
        // The lowest sorting order comes first and is therefore drawn at the back. A stable sort
        // keeps parts of equal order in the sequence they were found in, so the picture is the
        // same on each run.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const Placed& a, const Placed& b) { return a.r->sortingOrder < b.r->sortingOrder; });
        for (const Placed& p : parts) {
            UiImage* img = picture(name + p.r->object().name(), &root, UiAnchor::Center,
                                   p.offset * view->pixelsPerUnit, {10, 10}, "");
            img->preserveAspect = true;
            // The view keeps the renderer beside its image and reads what the character wears from
            // it. The renderers belong to the character, so it must live at least as long as this
            // preview.
            view->parts.push_back({p.r, img});
        }
    }

    void customizeScreen() {
        SceneObject& customizeUI = screen("customizeUI", 0.4f);
        // Narrow enough to leave the counter panel, with the gems to spend, in view.
        SceneObject& panel = card("CustomizePanel", customizeUI, {0, -20}, {1100, 840}, false, "Your Look");
        // May be absent. The screen is then built without the figure and without pictures for the
        // colours, but its controls and pointers are still set up.
        SceneObject* character = s_.find("PlayerAnimator");
        picture("CustomizeStage", &panel, UiAnchor::Center, {-340, -25}, {396, 576}, "ui/preview_stage");
        if (character) {
            // Has to come before the rows below, because choiceIcon() takes its pictures from the
            // lists filled here.
            lookSets(*character);
            preview("CustomizePreview", panel, *character, {-340, -38});
        }

        // Three rows of six round choice controls; each shows what it puts on.
        struct Row {
            const char* label;
            const char* handler;
            std::function<void(int)> choose;
            std::vector<SceneObject*>* marks;
        };
        CustomizeMenu* m = customize_;
        const Row rows[3] = {
            {"Skin", "CustomizeMenu.changeSkin", [m](int k) { m->changeSkin(k); }, &m->skinMarks},
            {"Hair", "CustomizeMenu.changeHair", [m](int k) { m->changeHair(k); }, &m->hairMarks},
            {"Eyes", "CustomizeMenu.changeEyes", [m](int k) { m->changeEyes(k); }, &m->eyesMarks},
        };
        // Controls of 104 on a step of 112 leave 8 px between them. The six centres run from -95
        // to 465, inside the panel's half width of 550. The rows use these values and so does the
        // VIP cover.
        constexpr float kColumn0 = -95, kColumnStep = 112, kChoiceSize = 104;
        for (int r = 0; r < 3; ++r) {
            const float y = 175.0f - 215.0f * float(r);
            // Placed so that the label's left edge meets that of the first control: -95 - 52 =
            // -147, plus half the label's width of 400. Changing the width means changing the 200
            // as well.
            UiText* label = ink(std::string("Customize") + rows[r].label, &panel, UiAnchor::Center,
                                {kColumn0 - kChoiceSize / 2 + 200, y + 88}, {400, 50}, rows[r].label, kBody + 4);
            label->align = UiAlign::Left;
            // The eyes row has its own count. The two colour rows follow the number of sets.
            const int choices = r == 2 ? kFaces : CustomizeMenu::kSets;
            for (int k = 0; k < choices; ++k) {
                const std::string n = std::string(rows[r].label) + std::to_string(k);
                const Vec2 at{kColumn0 + kColumnStep * float(k), y};
                // f is a copy of the row's function, as the table is local to this method.
                // Together with k it is all the callback needs.
                UiButton* b = round("choose" + n, &panel, UiAnchor::Center, at, kChoiceSize, Role::Secondary, nullptr,
                                    rows[r].handler, [f = rows[r].choose, k] { f(k); });
                b->onClick.argument = k;
                choiceIcon(*b, r, k);
                UiImage* tick = picture("chosen" + n, &b->object(), UiAnchor::Center, {38, 38}, {48, 48}, "ui/icon_check");
                // The ticks are collected in order of k, so the choice number is the index of its
                // mark. They start hidden, and the manager shows the one that applies.
                rows[r].marks->push_back(&tick->object());
                tick->object().hide();
            }
        }

        // The lock over the VIP colours: the last two skins and hairs.
        const float vipX = kColumn0 + kColumnStep * (kFirstVipSet + 0.5f);
        // The 4.5 steps put the centre at 409, midway between columns 4 and 5 at 353 and 465. The
        // cover spans 291 to 527 across and -115 to 255 down, enough for the skin and hair rows,
        // while the eyes row at -255 stays free.
        UiImage* cover = picture("VIPcolors", &panel, UiAnchor::Center, {vipX, 70}, {236, 370}, "ui/vip_cover");
        cover->preserveAspect = false;
        cover->raycastTarget = true;  // the choices beneath cannot be pressed through it
        SceneObject& vip = cover->object();
        picture("VIPPadlock", &vip, UiAnchor::Center, {0, 85}, {86, 100}, "ui/lock");
        bright("VIPTitle", &vip, UiAnchor::Center, {0, 2}, {226, 50}, "VIP Colors", kBody);
        UiButton* pay = wide("BuyVIPColorsBtn", &vip, {0, -95}, 210, Role::Gem, "0", "ui/icon_gem",
                             "CustomizeMenu.BuyVIPColors", [m] { m->BuyVIPColors(); }, kButton);
        // The price is written into the button's own label, found by the name that wide() gives
        // it.
        customize_->VIPpriceText = pay->object().findChild("BuyVIPColorsBtnText")->get<UiText>();
        customize_->VIPcolors = &vip;

        closeButton("customizeCloseBtn", panel, "CustomizeMenu.exitBtn", [m] { m->exitBtn(); });
        customize_->customizeUI = &customizeUI;
        customizeUI.hide();
    }

    // What a choice control shows: the skin set's body, the hair set's hair, or the face on the
    // first skin.
    void choiceIcon(UiButton& b, int row, int k) {
        const std::string n = b.object().name() + "Icon";
        // The face of a round button lies 4 px above the middle of the art at a size of 150.
        // Scaled to these controls of 104 that is about 2.8.
        const float lift = 4.0f * 104 / 150;
        // The picture is created without a sprite name and given its sprite by id, because the
        // tinted sprites are made at run time and are already held as ids.
        auto icon = [&](const std::string& name, SpriteId sprite, Vec2 pos, Vec2 size) {
            UiImage* img = picture(name, &b.object(), UiAnchor::Center, pos, size, "");
            img->sprite = sprite;
            img->preserveAspect = true;
        };
        const CustomizeMenu& m = *customize_;
        // Entry 0 of a skin set is the body, which stands for the whole set. The test skips the
        // picture when the lists were not filled, that is, without a character or an art library.
        if (row == 0 && !(m.*CustomizeMenu::kSkinSets[k]).empty()) {
            icon(n, (m.*CustomizeMenu::kSkinSets[k])[0], {0, lift}, {74, 74});
        } else if (row == 1 && !(m.*CustomizeMenu::kHairSets[k]).empty()) {
            icon(n, (m.*CustomizeMenu::kHairSets[k])[0], {0, lift}, {86, 60});
        } else if (row == 2 && size_t(k) < customize_->eyesListSprite.size() && !customize_->skin0Sprites.empty()) {
            // The skin is created first so that the face lies over it. The face is shifted by 7
            // across and 4 up to sit where the eyes are on the body.
            icon(n + "Skin", customize_->skin0Sprites[0], {0, lift}, {74, 74});
            icon(n, customize_->eyesListSprite[size_t(k)], {7, lift + 4}, {56, 45});
        }
    }

    // The frame-rate readout, hidden until the title screen's FPS button shows it. The average
    // lives on an object that is always shown, so it keeps up with every frame while the pill
    // with the number is hidden and is right the moment it shows.
    void frameRate() {
        // Two objects with different lives: this one carries FPSDisplay and is never hidden here,
        // and the pill below it is what the button shows and hides.
        SceneObject& o = kit_.panel("FPSDisplay", nullptr, UiAnchor::TopLeft, {130, -205}, {220, 66});
        UiImage* pill = picture("fpsPanel", &o, UiAnchor::Center, {0, 0}, {220, 66}, "hud/counter_panel");
        pill->preserveAspect = false;
        SceneObject& label = kit_.panel("fpsText", &pill->object(), UiAnchor::Center, {0, 0}, {200, 56});
        auto* fps = label.add<UiFpsLabel>();
        fps->fontSize = kBody;
        fps->color = kWhite;
        fps->align = UiAlign::Center;
        fps->suffix = " FPS";
        fps->selfTimed = false;  // FPSDisplay keeps the average
        auto* display = o.add<FPSDisplay>();
        display->fpsText = fps;
        // MainMenu is given the pill and not the label inside it, so that the background goes away
        // together with the number.
        mainMenu_->fpsText = &pill->object();
        pill->object().hide();
    }

    // The white flash of a world change, over everything but the loading cover; it lets touches
    // through.
    void worldFlash() {
        SceneObject& flash = kit_.panel("flashScreen", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
        UiImage* white = flash.add<UiImage>();
        // Starts fully transparent. WorldManager gets the object and drives the flash, so showing
        // it does not by itself whiten the screen.
        white->color = {1, 1, 1, 0};
        white->raycastTarget = false;
        need<WorldManager>("WorldManager")->flashScreen = &flash;
        flash.hide();
    }

    // The cover over the first moments after launch, above every other widget.
    void loadingCover() {
        // Built after the flash and the other screens, which puts it on top of them. It is hidden
        // like the rest, and MainMenu holds the pointer to show it at launch.
        SceneObject& loading = kit_.panel("loadingUI", nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
        loading.add<UiImage>()->color = rgb(0xFCCCE5);
        picture("LoadingBanner", &loading, UiAnchor::Center, {0, 60}, {1100, 300}, "ui/title_logo_base");
        bright("LoadingTitle", &loading, UiAnchor::Center, {0, 70}, {1000, 200}, "Lollimere", 96)->outlineWidth = 7;
        ink("LoadingHint", &loading, UiAnchor::Center, {0, -170}, {900, 100}, "Baking the course...", kHeading - 4);
        mainMenu_->loadingUI = &loading;
        loading.hide();
    }

    // The app going to the background pauses a running run.
    void appPause() {
        // The service is optional, so without a Presentation there is nothing to hook. The
        // callback holds the player's pointer, so the player must outlive it, and assigning it
        // replaces any handler set before.
        if (Presentation* p = s_.service<Presentation>()) p->onAppPause = [pc = player_] { pc->pauseRun(); };
    }

    Scene& s_;
    // These pointers do not own anything: the components belong to scene objects. They are null
    // until find(), makeManagers() or shopScreen() fills them, so a method that uses one must run
    // after the method that sets it.
    MainMenu* mainMenu_ = nullptr;
    MissionManager* mission_ = nullptr;
    ScoreManager* score_ = nullptr;
    PauseMenu* pause_ = nullptr;
    ResumeMenu* resume_ = nullptr;
    RevivalMenu* revival_ = nullptr;
    FreeRewardMenu* freeReward_ = nullptr;
    CongRewardMenu* cong_ = nullptr;
    ShopRunManager* shopRun_ = nullptr;
    PlayerController* player_ = nullptr;
    DeathMenu* death_ = nullptr;
    ExitMenu* exit_ = nullptr;
    GalleryMenu* gallery_ = nullptr;
    MakeCandyMenu* makeCandy_ = nullptr;
    CustomizeMenu* customize_ = nullptr;
    ClothShopMenu* cloth_ = nullptr;
    PowerupShopMenu* powerupShop_ = nullptr;
    VIPShopMenu* vip_ = nullptr;
    ShopMenu* shop_ = nullptr;
    PotionManager* potions_ = nullptr;
};

}  // namespace

// The builder lives just for this statement. What remains afterwards are the scene's widgets and
// the managers that hold pointers to them. The managers, the player's rig and the run's controls
// must already be in the scene, and a second call would build the menus twice.
void buildMenus(Scene& scene, const AssemblyContext& context) { MenusBuilder(scene, context).build(); }

}  // namespace lm
