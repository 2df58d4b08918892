// The title screen and its side screens: the world selector, the back key with its deferred
// exit, the exit question, the gallery and make-candy screens, share and rate, the frame-rate
// readout, the sound toggles, the counter panel's rounding, and the app-pause hook of the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/counter_text.h"
#include "core/saved_keys.h"
#include "course/world_manager.h"
#include "platform/art_library.h"
#include "platform/prefs_store.h"
#include "platform/sdl_presentation.h"
#include "platform/system.h"
#include "screens/audio_manager.h"
#include "screens/character_preview.h"
#include "screens/fps_display.h"
#include "screens/gallery_menu.h"
#include "game/screens_fixture.h"
#include "support/alloc_counter.h"

namespace lm {
namespace {

// ---------------------------------------------------------------- rounding of shown counters

TEST(CounterText, RoundsToTheNearestWithExactHalvesToEven) {
    // The ties show the rule: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5 gives 4. Rounding
    // halves up or away from zero would fail on 0.5, 2.5 and 4.5.
    struct Case {
        double value;
        int64_t shown;
    };
    // 2.4999 and 2.5001 sit on either side of a tie and must go to their nearer integer, so the
    // even rule may act on exact halves only. 1e9 + 0.5 has an exact double, so it is a true tie
    // and goes down to the even number.
    const Case cases[] = {
        {0, 0},     {0.5, 0},   {1.5, 2},  {2.5, 2},   {3.5, 4},      {4.5, 4},    {2.4999, 2},
        {2.5001, 3}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-2.6, -3},   {1e9 + 0.5, 1000000000},
        {7, 7},     {0.4999999, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CounterText::roundHalfEven(c.value), c.shown) << c.value;
    // These inputs have no int64_t value and a plain cast of them is undefined in C++, so the
    // results are fixed: not-a-number becomes 0 and anything past the range stops at the nearer
    // limit.
    EXPECT_EQ(CounterText::roundHalfEven(std::nan("")), 0);
    EXPECT_EQ(CounterText::roundHalfEven(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(CounterText::roundHalfEven(-1e300), std::numeric_limits<int64_t>::min());
    // The text follows the same tie rule for double and float, but it is not held to the 64-bit
    // range: -1e19 lies below the int64_t minimum and still prints in full.
    EXPECT_EQ(CounterText::shownText(2.5), "2");
    EXPECT_EQ(CounterText::shownText(3.5f), "4");
    EXPECT_EQ(CounterText::shownText(-0.4), "0") << "no negative zero";
    // The literal is 2^53 + 1, which a double cannot hold. It is already 9007199254740992 before
    // the call, so the expected text is the stored value and not the typed one.
    EXPECT_EQ(CounterText::shownText(9007199254740993.0), "9007199254740992");
    EXPECT_EQ(CounterText::shownText(-1e19), "-10000000000000000000");
    EXPECT_EQ(CounterText::shownText(std::numeric_limits<float>::max()), "340282346638528859811704183484516925440");
    EXPECT_EQ(CounterText::shownText(std::nan("")), "0");
}

// The managers are looked up at each call instead of being kept, since several tests relaunch the
// game halfway and must then ask the harness again.
class Menus : public ScreensTest {
protected:
    WorldManager& worlds() { return game.find<WorldManager>("WorldManager"); }
    AudioManager& audio() { return game.find<AudioManager>("AudioManager"); }
    // The static_cast checks nothing at run time, so it holds only while the System provided to
    // the scene is a RecordingSystem. The phone test below keeps to this by swapping in another
    // RecordingSystem.
    RecordingSystem& system() { return *static_cast<RecordingSystem*>(game.scene().service<System>()); }
};

TEST_F(Menus, CounterPanelShowsTheBalancesRoundedHalvesToEven) {
    launch();
    struct Case {
        const char* field;
        const char* value;
        const char* shown;
        // A pointer to a data member lets one loop check three different labels: wallet().*c.text
        // picks the label named by the row.
        UiText* ScoreManager::*text;
    };
    // The balances are floats, and the panel must show the float's exact value. The nearest float
    // to 1e20 is 100000002004087734272, so those digits are expected and not a one with twenty
    // zeros.
    const Case cases[] = {
        {"ScoreManager.totalCoinCountSG", "2.5", "2", &ScoreManager::totalCoinText},
        {"ScoreManager.totalCoinCountSG", "3.5", "4", &ScoreManager::totalCoinText},
        {"ScoreManager.totalGemCountSG", "12", "12", &ScoreManager::totalGemText},
        {"ScoreManager.totalTaffyCountSG", "0.5", "0", &ScoreManager::totalTaffyText},
        {"ScoreManager.totalTaffyCountSG", "1234567", "1234567", &ScoreManager::totalTaffyText},
        // Past the 64-bit range every digit is still the balance's own.
        {"ScoreManager.totalCoinCountSG", "1e20", "100000002004087734272", &ScoreManager::totalCoinText},
        {"ScoreManager.totalGemCountSG", "340282346638528859811704183484516925440",
         "340282346638528859811704183484516925440", &ScoreManager::totalGemText},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(game.set(c.field, c.value));
        // Setting the field does not touch the label, so a frame has to pass for the panel to take
        // up the new balance.
        game.frames(1);
        EXPECT_EQ(text(wallet().*c.text), c.shown) << c.field << " = " << c.value;
    }
}

// The checks bracket the moment the cover goes: it is still up after one frame and a second, and
// gone 0.15 s later. launch() is left out on purpose, because the test needs the time before the
// title screen can be used.
TEST_F(Menus, LoadingCoverHidesOnlyAfterItsLateStart) {
    game.frames(1);
    EXPECT_TRUE(up("loadingUI"));
    // game.click reports a refused press in its result, so a press that must not work can be
    // expected to fail.
    EXPECT_FALSE(game.click("MainMenu.runButton")) << "the cover keeps fingers off the title screen";
    game.seconds(1.0);
    EXPECT_TRUE(up("loadingUI"));
    game.seconds(0.15);
    EXPECT_FALSE(up("loadingUI"));
    EXPECT_TRUE(game.click("MainMenu.runButton"));
}

TEST_F(Menus, WorldSelectorStepsThePicturesAndNeverAppliesALockedWorld) {
    launch();
    // This is the index of the last picture and not their number. With five worlds the pictures
    // run from 0 to 5, and picture 5 has no world behind it.
    const size_t last = title().worldsObjs.size() - 1;
    ASSERT_EQ(last, size_t(WorldManager::kWorlds)) << "one picture per world and one for worlds to come";
    EXPECT_FALSE(up("upBtn"));
    EXPECT_TRUE(up("downBtn"));
    EXPECT_TRUE(up("worldPicture0"));
    EXPECT_TRUE(up("worldPicture0Run"));

    click("MainMenu.DownBtn");
    game.frames(1);
    EXPECT_FALSE(up("worldPicture0"));
    EXPECT_TRUE(up("worldPicture1"));
    EXPECT_TRUE(up("worldPicture1Lock")) << "world 1 is locked on a fresh install";
    EXPECT_FALSE(game.click("MainMenu.runButton")) << "a locked world's card has no run button";
    EXPECT_TRUE(up("upBtn"));
    // The selected picture and the world in play are separate values: the selector has moved on to
    // 1 while worldNumber keeps the last world that was unlocked.
    EXPECT_EQ(worlds().worldNumber, 0);
    // One press has already been made, so the loop starts at 2: with last at 5, four more presses
    // reach picture 5.
    for (size_t i = 2; i <= last; ++i) click("MainMenu.DownBtn");
    game.frames(1);
    EXPECT_EQ(title().worldSelectedSG, int(last));
    EXPECT_TRUE(up("worldPicture5"));
    EXPECT_FALSE(up("downBtn"));
    EXPECT_FALSE(game.click("MainMenu.runButton")) << "nor has the card of the worlds to come";
    // The button is hidden at this end, so the method is called directly to show that it keeps the
    // bound itself. UpBtn gets the same check at picture 0.
    title().DownBtn();  // at the end it does nothing
    EXPECT_EQ(title().worldSelectedSG, int(last));
    EXPECT_EQ(worlds().worldNumber, 0);
    for (size_t i = 0; i < last; ++i) click("MainMenu.UpBtn");
    game.frames(1);
    EXPECT_EQ(title().worldSelectedSG, 0);
    EXPECT_FALSE(up("upBtn"));
    title().UpBtn();
    EXPECT_EQ(title().worldSelectedSG, 0);
    // The default of -1 tells a stored 0 from a missing key, so this proves that no locked world
    // was saved on the way through the pictures.
    EXPECT_EQ(game.prefs().getInt(keys::worldNumber, -1), 0);
}

TEST_F(Menus, StepsOntoAnUnlockedWorldApplyItOnceAndTheChoiceIsKept) {
    // The flag is written to the store and flushed before the relaunch, so that the game finds
    // world 1 unlocked when it loads. The assertion on worldFlags confirms this before the steps
    // rely on it.
    saved::setFlag(game.prefs(), saved::composite(keys::worldFlagsPrefix, 1), true);
    game.prefs().flush();
    game.relaunch();
    launch();
    ASSERT_TRUE(worlds().worldFlags[1]);
    // Looking at the sounds also clears them. This call drops what was heard during the launch, so
    // the next look holds only what the step onto world 1 played.
    soundsSinceLastLook();

    click("MainMenu.DownBtn");
    game.frames(1);
    EXPECT_EQ(worlds().worldNumber, 1);
    EXPECT_FALSE(up("worldPicture1Lock"));
    EXPECT_TRUE(contains(soundsSinceLastLook(), "WorldMusic")) << "the new world's track starts";

    click("MainMenu.DownBtn");
    game.frames(1);
    EXPECT_TRUE(up("worldPicture2"));
    EXPECT_TRUE(up("worldPicture2Lock"));
    EXPECT_EQ(worlds().worldNumber, 1) << "a locked world's picture changes nothing else";

    click("MainMenu.UpBtn");
    game.frames(1);
    EXPECT_EQ(worlds().worldNumber, 1);
    // The last look was after the step onto world 1, so this one covers both the step onto locked
    // world 2 and the step back. Neither may start the track again.
    EXPECT_FALSE(contains(soundsSinceLastLook(), "WorldMusic")) << "world 1 is already in play";

    game.relaunch();
    launch();
    EXPECT_EQ(title().worldSelectedSG, 1);
    EXPECT_TRUE(up("worldPicture1"));
    EXPECT_FALSE(up("worldPicture0"));
    EXPECT_EQ(worlds().worldNumber, 1);
}

TEST_F(Menus, BackKeyOnTheTitleScreenAsksToLeaveATenthOfASecondAfterItsRelease) {
    launch();
    // Both keys must act alike. Each pass ends by answering no, which brings back the title screen
    // that the next key starts from.
    for (const char* key : {"Escape", "V"}) {
        soundsSinceLastLook();
        game.keyDown(key);
        game.frames(1);
        EXPECT_TRUE(contains(soundsSinceLastLook(), "btnSound")) << key;
        game.frames(10);
        EXPECT_FALSE(up("exitUI")) << "nothing happens while the key is held";
        game.keyUp(key);
        // Three frames are 0.05 s at 60 frames a second, still inside the delay. The 0.1 s that
        // follows makes 0.15 s since the release, which is past it.
        game.frames(3);
        EXPECT_FALSE(up("exitUI")) << key;
        game.seconds(0.1);
        EXPECT_TRUE(up("exitUI")) << key;
        EXPECT_FALSE(up("mainUI"));
        EXPECT_FALSE(up("missionUI"));
        EXPECT_FALSE(up("scoreUI"));

        // The question has no back key of its own.
        game.tap(key);
        // The wait is three times the delay of the title screen's exit, so a late answer to this
        // tap would have shown by now.
        game.seconds(0.3);
        EXPECT_TRUE(up("exitUI"));

        click("ExitMenu.noBtn");
        EXPECT_FALSE(up("exitUI"));
        EXPECT_TRUE(up("mainUI"));
        EXPECT_TRUE(up("missionUI"));
        EXPECT_TRUE(up("scoreUI"));
    }
    EXPECT_FALSE(system().quitRequested());
    click("MainMenu.exitBtn");
    click("ExitMenu.yesBtn");
    EXPECT_TRUE(system().quitRequested());
}

TEST_F(Menus, ABackKeyExitIsDroppedWhenTheRunButtonCameFirst) {
    launch();
    game.tap("Escape");
    // One frame lets the title screen see the tap, so the exit is already waiting when the run
    // button is pressed. After 0.3 s its time is long past, and the run shop must still be the
    // screen on show.
    game.frames(1);
    click("MainMenu.runButton");
    game.seconds(0.3);
    EXPECT_FALSE(up("exitUI"));
    EXPECT_TRUE(up("ShopRunUI"));
}

TEST_F(Menus, SideScreensHideTheMainScreenAndCloseByButtonOrAtOnceByBackKey) {
    launch();
    struct Case {
        const char* open;
        const char* screen;
        const char* close;
    };
    const Case cases[] = {{"MainMenu.galleryBtn", "galleryUI", "GalleryMenu.exitMenu"},
                          {"MainMenu.makeCandyBtn", "makeCandyUI", "MakeCandyMenu.exitMenu"}};
    // Each screen is closed once by its button and then once by each back key, and every pass ends
    // on the title screen so that the next open button can be pressed.
    for (const Case& c : cases) {
        click(c.open);
        EXPECT_TRUE(up(c.screen)) << c.screen;
        EXPECT_FALSE(up("mainUI"));
        EXPECT_FALSE(up("missionUI"));
        EXPECT_TRUE(up("scoreUI")) << "the counter panel stays";
        click(c.close);
        EXPECT_FALSE(up(c.screen));
        EXPECT_TRUE(up("mainUI"));
        EXPECT_TRUE(up("missionUI"));

        for (const char* key : {"Escape", "V"}) {
            click(c.open);
            soundsSinceLastLook();
            game.keyDown(key);
            game.frames(1);
            EXPECT_FALSE(up(c.screen)) << "the back key closes " << c.screen << " as it goes down";
            EXPECT_TRUE(up("mainUI"));
            // The sounds are taken once into a variable because looking clears them. Two clicks
            // here would mean that the press had reached the title screen as well, which would
            // then also wait for the release and ask to leave.
            const auto sounds = soundsSinceLastLook();
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "btnSound"), 1)
                << "one click: the title screen does not answer the same press";
            game.seconds(0.1);
            game.keyUp(key);
            // The press was the side screen's: its release leaves the title screen as it is.
            game.seconds(0.5);
            EXPECT_FALSE(up("exitUI")) << c.screen << " " << key;
            EXPECT_TRUE(up("mainUI"));
            // The next press is the title screen's own.
            game.tap(key);
            // 0.15 s is enough for the title screen's tenth of a second, as in the back key test
            // above.
            game.seconds(0.15);
            EXPECT_TRUE(up("exitUI")) << key;
            click("ExitMenu.noBtn");
        }
    }
}

TEST_F(Menus, GalleryGetButtonsGoOneByOneAndMakeCandyOffersNothingYet) {
    launch();
    click("MainMenu.galleryBtn");
    auto& gallery = game.find<GalleryMenu>("GalleryMenu");
    ASSERT_EQ(gallery.getBtns.size(), 6u);
    for (size_t i = 0; i < gallery.getBtns.size(); ++i) {
        // Each press takes away the first button still left. After the second press (i = 1)
        // buttons 0 and 1 are gone and 2 to 5 remain, which is the condition j > i.
        click("GalleryMenu.getBtn");
        for (size_t j = 0; j < gallery.getBtns.size(); ++j) EXPECT_EQ(gallery.getBtns[j]->active(), j > i) << i << j;
    }
    EXPECT_FALSE(game.click("GalleryMenu.getBtn"));
    // Indices on both sides of the six buttons must be harmless. The calls skip the buttons
    // because no button would send such a number.
    gallery.getBtn(-1);
    gallery.getBtn(99);
    click("GalleryMenu.exitMenu");

    click("MainMenu.makeCandyBtn");
    // The object's whole dump is compared before and after the presses, so a change in any dumped
    // field of the make-candy screen would be noticed, not only a change of visibility.
    const auto before = game.dumpJson()["objects"];
    click("MakeCandyMenu.addItem");
    click("MakeCandyMenu.cookBtn");
    EXPECT_TRUE(up("makeCandyUI"));
    EXPECT_EQ(game.dumpJson()["objects"]["MakeCandyMenu"], before["MakeCandyMenu"]);
}

// The desktop has no store app and no share sheet: rate opens the store's web page, share puts
// that link on the clipboard and says so for a moment.
TEST_F(Menus, OnTheDesktopRateOpensTheWebPageAndShareCopiesItsLink) {
    launch();
    ASSERT_FALSE(system().isPhone());
    click("MainMenu.rateApp");
    ASSERT_EQ(system().links.size(), 1u);
    EXPECT_EQ(system().links[0], title().shareAppLink);
    // rfind with a start of 0 can match only at the beginning, so this is a test for the prefix.
    EXPECT_EQ(title().shareAppLink.rfind("https://", 0), 0u);

    EXPECT_FALSE(up("linkCopiedUI"));
    click("MainMenu.shareApp");
    ASSERT_EQ(system().copied.size(), 1u);
    EXPECT_EQ(system().copied[0], title().shareAppLink);
    EXPECT_TRUE(system().shares.empty());
    EXPECT_TRUE(up("linkCopiedUI"));
    EXPECT_EQ(text("linkCopiedText"), "Link copied");
    auto alpha = [&] { return game.object("linkCopiedText").get<UiText>()->color.a; };
    const float full = alpha();
    // The times are shares of linkCopiedSec, so the test holds if that length changes: at 0.6 the
    // note is still at full strength, and at 0.8 it is partly faded.
    game.seconds(title().linkCopiedSec * 0.6);
    EXPECT_FLOAT_EQ(alpha(), full) << "it stands a while";
    game.seconds(title().linkCopiedSec * 0.2);
    EXPECT_LT(alpha(), full) << "then fades";
    EXPECT_GT(alpha(), 0);
    // A second share starts the note over.
    click("MainMenu.shareApp");
    EXPECT_FLOAT_EQ(alpha(), full);
    // The first note was 0.8 through when the second share came. Had it run on, it would be at 1.7
    // and gone; started over, it is at 0.9 and still up, and at 1.1 it is gone.
    game.seconds(title().linkCopiedSec * 0.9);
    EXPECT_TRUE(up("linkCopiedUI"));
    game.seconds(title().linkCopiedSec * 0.2);
    EXPECT_FALSE(up("linkCopiedUI"));
    EXPECT_EQ(system().copied.size(), 2u);
}

// A phone keeps its own roads: the store app's link and the share sheet, and no note.
TEST_F(Menus, OnAPhoneRateOpensTheStoreAppAndShareOpensTheShareSheet) {
    struct Case {
        bool dev;
        size_t shares;
    };
    // The scene holds a plain pointer to its System and each phone lives for one pass only, so the
    // desktop one is kept here and put back at the end of the pass.
    System* desktop = game.scene().service<System>();
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        launch();
        RecordingSystem phone(c.dev, true);
        game.scene().provide<System>(&phone);
        click("MainMenu.rateApp");
        ASSERT_EQ(phone.links.size(), 1u);
        EXPECT_EQ(phone.links[0], title().rateAppLink);
        EXPECT_EQ(title().rateAppLink.rfind("market://details?id=", 0), 0u);
        click("MainMenu.shareApp");
        ASSERT_EQ(phone.shares.size(), c.shares) << "the development environment has no share sheet";
        if (c.shares) {
            EXPECT_EQ(phone.shares[0], "Lollimere|" + title().shareAppLink);
        }
        EXPECT_TRUE(phone.copied.empty());
        EXPECT_FALSE(up("linkCopiedUI"));
        game.scene().provide<System>(desktop);
    }
}

TEST_F(Menus, FrameRateReadoutTogglesAndSmoothsTheUnscaledFrameTime) {
    auto& fps = game.find<FPSDisplay>("FPSDisplay");
    game.frames(1);
    // Each step moves the average a tenth of the way to the new frame time: from 0 with a frame of
    // 1/60 s, that is 0.1/60.
    EXPECT_NEAR(fps.deltaTime, 0.1f / 60.0f, 1e-6) << "one step of the exponential average from 0";
    launch();
    EXPECT_FALSE(up("fpsPanel"));
    // The average is kept while the number is hidden, so it is right the moment it shows.
    game.seconds(2);
    // The gap shrinks to 0.9 of itself per frame, so after the 120 frames of two seconds only a
    // few millionths of it are left.
    EXPECT_NEAR(fps.deltaTime, 1.0f / 60.0f, 1e-5);
    click("MainMenu.showFps");
    EXPECT_TRUE(up("fpsPanel"));
    game.frames(1);
    EXPECT_EQ(fps.fpsText->text(), "60 FPS");
    // It keeps counting on real time while the game time stands still.
    startRun();
    pause();
    game.seconds(1);
    // Had the paused game time been averaged in, 60 frames of 0 would have shrunk the value to
    // under a hundredth of 1/60.
    EXPECT_NEAR(fps.deltaTime, 1.0f / 60.0f, 1e-5);
    // The readout's switch is on the title screen, so the way there goes through the pause menu
    // and the end-of-run screen.
    click("PauseMenu.tomenuGame");
    click("DeathMenu.exitGame");
    click("MainMenu.showFps");
    EXPECT_FALSE(up("fpsPanel"));
}

TEST_F(Menus, SoundAndMusicTogglesOnBothScreensShareTheirIconsAndAreSaved) {
    launch();
    const AudioManager& a = audio();
    ASSERT_TRUE(a.soundImage && a.soundPauseImage && a.musicImage && a.musicPauseImage);
    EXPECT_EQ(a.soundImage->sprite, a.soundonImageSprite);
    click("AudioManager.muteSound");
    EXPECT_FALSE(a.soundFlag);
    EXPECT_EQ(a.soundImage->sprite, a.soundoffImageSprite);
    EXPECT_EQ(a.soundPauseImage->sprite, a.soundoffImageSprite);
    click("AudioManager.muteWorldMusic");
    EXPECT_EQ(a.musicImage->sprite, a.musicoffImageSprite);
    EXPECT_EQ(a.musicPauseImage->sprite, a.musicoffImageSprite);

    // The pause screen's pair acts on the same settings.
    startRun();
    pause();
    // Sound was switched off on the title screen, so one press here turns it on again, while music
    // stays off. The two settings now differ, and the relaunch below can tell one from the other.
    click("AudioManager.muteSound");
    EXPECT_TRUE(a.soundFlag);
    EXPECT_EQ(a.soundImage->sprite, a.soundonImageSprite);

    game.relaunch();
    launch();
    EXPECT_TRUE(audio().soundFlag);
    EXPECT_FALSE(audio().worldMusicFlag);
    EXPECT_EQ(audio().musicImage->sprite, audio().musicoffImageSprite);
}

// Every sprite the screens ask for exists: a missing one would draw as a plain box.
TEST_F(Menus, EveryScreenFindsItsArt) {
    // The stack makes a depth-first walk over everything below the named screens. It starts from
    // their children, so the screen objects themselves are not checked.
    std::vector<const SceneObject*> stack;
    for (const char* root : {"mainUI", "scoreUI", "ShopRunUI", "pauseUI", "resumeUI", "revivalUI", "deathUI",
                             "galleryUI", "makeCandyUI", "customizeUI", "exitUI", "fpsPanel", "loadingUI"})
        for (const SceneObject* child : game.object(root).children()) stack.push_back(child);
    int images = 0;
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        // The character's preview shows what the character shows (a part without a sprite, a
        // charm not worn, stays hidden there too).
        if (o->get<CharacterPreview>()) continue;
        for (const SceneObject* child : o->children()) stack.push_back(child);
        const UiImage* img = o->get<UiImage>();
        if (!img || img->color.a < 0.99f) continue;  // shades and veils are plain boxes on purpose
        ++images;
        EXPECT_GE(img->sprite, 0) << o->name();
    }
    // Without this floor the test would also pass if the walk found no images at all.
    EXPECT_GT(images, 100);
}

// The screens' per-frame steps (arrows, locks, counters, back keys, the countdown's digit and
// the frame-rate readout) make nothing on the heap.
TEST_F(Menus, ScreensAllocateNothingFrameByFrame) {
    launch();
    click("MainMenu.showFps");
    ASSERT_TRUE(game.set("ScoreManager.totalCoinCountSG", "41"));
    // The new balance changes the panel's text, and that work may allocate. A few frames let it
    // settle, so that only the steady state is counted.
    game.frames(5);
    // A new counter is made for each call, so opening a screen or clicking before it does not add
    // to the 60 frames measured.
    auto idle = [&](const char* where) {
        test::AllocCounter allocs;
        game.frames(60);
        EXPECT_EQ(allocs.count(), 0u) << where;
    };
    idle("title screen");
    startRun();
    pause();
    game.frames(2);
    idle("pause screen");
    click("PauseMenu.resumeGame");
    game.frames(2);
    {
        test::AllocCounter allocs;
        game.seconds(1.5);  // "3", "2", "1"
        EXPECT_EQ(allocs.count(), 0u) << "countdown";
    }
    game.seconds(1);
    pause();
    click("PauseMenu.tomenuGame");
    game.frames(2);
    idle("end-of-run screen");
}

// ---------------------------------------------------------------- the window's app-pause events

TEST(AppPause, BackgroundAndMinimiseEventsReachTheHook) {
    // The test opens a window, so it runs only with SDL's dummy driver, which needs no display. An
    // unset variable also skips it.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); !driver || std::string(driver) != "dummy")
        GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    Scene scene;
    ArtLibrary art;
    scene.provide<ArtLibrary>(&art);
    PresentationOptions options;
    options.headless = false;
    SdlPresentation window(scene, options);
    int calls = 0;
    window.onAppPause = [&] { ++calls; };
    // Opening the window may itself queue events. They are thrown away, so the counts below come
    // from the pushed events alone.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
    EXPECT_TRUE(window.pumpEvents());
    EXPECT_EQ(calls, 1);

    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&w);
    window.pumpEvents();
    EXPECT_EQ(calls, 2);

    // Coming back does nothing: a paused run waits for the player.
    SDL_Event f{};
    f.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&f);
    SDL_Event r{};
    r.type = SDL_WINDOWEVENT;
    r.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&r);
    // Both return events wait in the queue and one pump takes them together, so the count staying
    // at 2 covers the two of them.
    window.pumpEvents();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace lm
