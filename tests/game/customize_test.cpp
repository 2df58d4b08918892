// The customisation screen as a player uses it: the choices put on the character and its preview,
// saved and back after a relaunch and in every run, the VIP colours' lock bought once with gems,
// and saved choices that are out of range loading as the defaults.
#include <string>

#include "core/saved_keys.h"
#include "platform/art_library.h"
#include "platform/prefs_store.h"
#include "platform/sprite_renderer.h"
#include "platform/sprite_swap.h"
#include "progression/customize_menu.h"
#include "screens/character_preview.h"
#include "screens_fixture.h"

namespace lm {
namespace {

// The tests compare sprites from three places: the menu's lists, which say what a choice should
// look like, the character's renderers, and the images of the preview on the screen.
class Customize : public ScreensTest {
protected:
    CustomizeMenu& menu() { return game.find<CustomizeMenu>("CustomizeMenu"); }
    SpriteId shown(const char* part) { return game.object(part).get<SpriteRenderer>()->sprite; }
    SpriteId body() { return shown("Body"); }
    SpriteId hair() { return shown("Hair"); }
    SpriteId eyes() { return shown("Eyes"); }
    // A skin set holds several sprites: entry 0 is the body, 1 the front arm and 2 the back arm.
    // The body stands for the set in most checks.
    SpriteId skinSet(int k) { return menu().skinListSprites[size_t(k)][0]; }
    SpriteId hairSet(int k) { return menu().hairListSprites[size_t(k)][0]; }
    // Unlike skins and hair, the eyes are a flat list with one sprite for each face.
    SpriteId face(int k) { return menu().eyesListSprite[size_t(k)]; }
    // What the preview on the screen shows for a part of the character.
    SpriteId previewed(const char* part) {
        // The preview's parts carry the character's part names behind a prefix, so "Body" is
        // looked up as "CustomizePreviewBody".
        return game.object(("CustomizePreview" + std::string(part)).c_str()).get<UiImage>()->sprite;
    }
    // Builds the mark's name from row and choice: "Skin" and 2 give "chosenSkin2".
    bool marked(const char* row, int k) { return up(("chosen" + std::string(row) + std::to_string(k)).c_str()); }
    void open() {
        click("MainMenu.customizeBtn");
        ASSERT_TRUE(up("customizeUI"));
    }
    void gems(float n) { ASSERT_TRUE(game.set("ScoreManager.totalGemCountSG", std::to_string(n))); }
    // The saved values, then the game launched again over them.
    void relaunchWith(const char* key, int value) {
        game.prefs().setInt(key, value);
        // The value has to be flushed before the relaunch, so that the new start reads it from the
        // saved store.
        game.prefs().flush();
        game.relaunch();
    }
};

TEST_F(Customize, AFreshInstallWearsTheFirstSetsWithTheVipColoursLocked) {
    launch();
    EXPECT_EQ(menu().skinSelected, 0);
    EXPECT_EQ(menu().hairSelected, 0);
    EXPECT_EQ(menu().eyesSelected, 0);
    EXPECT_EQ(body(), skinSet(0));
    EXPECT_EQ(shown("ArmFront"), menu().skinListSprites[0][1]);
    EXPECT_EQ(shown("ArmBack"), menu().skinListSprites[0][2]);
    EXPECT_EQ(hair(), hairSet(0));
    EXPECT_EQ(eyes(), face(0));
    EXPECT_FALSE(menu().VIPColorsFlag);
    open();
    EXPECT_TRUE(up("VIPcolors"));
    EXPECT_EQ(text("BuyVIPColorsBtnText"), std::to_string(menu().VIPprice));
    EXPECT_TRUE(marked("Skin", 0) && marked("Hair", 0) && marked("Eyes", 0));
    EXPECT_FALSE(marked("Skin", 1));
    EXPECT_FALSE(up("mainUI"));
    EXPECT_FALSE(up("missionUI"));
}

TEST_F(Customize, EverySetIsItsOwnDrawingInItsOwnColour) {
    launch();
    // The pair loops below index both lists from 0 to 5, so a wrong size must stop the test first.
    ASSERT_EQ(menu().skinListSprites.size(), 6u);
    ASSERT_EQ(menu().hairListSprites.size(), 6u);
    ASSERT_GE(menu().eyesListSprite.size(), 2u);
    const ArtLibrary& art = *game.scene().service<ArtLibrary>();
    // Compares each pair of sets once, 15 pairs for six sets. File and tint are checked
    // separately, so neither a recoloured copy of one drawing nor two drawings in one colour would
    // pass.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            EXPECT_NE(art.info(skinSet(a)).file, art.info(skinSet(b)).file) << "bodies " << a << " and " << b;
            EXPECT_NE(art.info(skinSet(a)).tint, art.info(skinSet(b)).tint) << "skins " << a << " and " << b;
            EXPECT_NE(art.info(hairSet(a)).file, art.info(hairSet(b)).file) << "hairs " << a << " and " << b;
            EXPECT_NE(art.info(hairSet(a)).tint, art.info(hairSet(b)).tint) << "hairs " << a << " and " << b;
        }
    for (size_t a = 0; a < menu().eyesListSprite.size(); ++a)
        for (size_t b = a + 1; b < menu().eyesListSprite.size(); ++b) EXPECT_NE(face(int(a)), face(int(b)));
}

TEST_F(Customize, EachChoiceIsWornShownSavedAndBackAfterARelaunch) {
    struct Case {
        const char* handler;
        const char* row;
        const char* key;
        // The three choices differ from each other and from the default 0, so a value saved under
        // the wrong key or put on the wrong part cannot pass by chance.
        int choice;
    } cases[] = {
        {"CustomizeMenu.changeSkin", "Skin", keys::skinSelected, 2},
        {"CustomizeMenu.changeHair", "Hair", keys::hairSelected, 3},
        {"CustomizeMenu.changeEyes", "Eyes", keys::eyesSelected, 5},
    };
    launch();
    open();
    for (const Case& c : cases) {
        click((std::string(c.handler) + " " + std::to_string(c.choice)).c_str());
        EXPECT_EQ(game.prefs().getInt(c.key, -1), c.choice) << c.row;
        EXPECT_FALSE(game.prefs().hasStagedWrites()) << c.row << ": flushed at once";
        EXPECT_TRUE(marked(c.row, c.choice)) << c.row;
        // The mark has to leave the default as well as reach the new choice, since only one choice
        // in a row is worn.
        EXPECT_FALSE(marked(c.row, 0)) << c.row;
    }
    EXPECT_EQ(body(), skinSet(2));
    EXPECT_EQ(shown("ArmFront"), menu().skinListSprites[2][1]);
    EXPECT_EQ(hair(), hairSet(3));
    EXPECT_EQ(eyes(), face(5));
    EXPECT_EQ(game.object("Eyes").get<SpriteSwap>()->normal(), face(5)) << "the face the animations come back to";
    // The preview is read after one more frame, while the character's own sprites above are
    // already right straight after the click.
    game.frames(1);
    EXPECT_EQ(previewed("Body"), skinSet(2)) << "the preview follows at once";
    EXPECT_EQ(previewed("Hair"), hairSet(3));
    EXPECT_EQ(previewed("Eyes"), face(5));

    game.relaunch();
    game.frames(1);
    // Pins the order of the start: the default look is on first and the saved one replaces it, so
    // code that reads the look in the first frames sees the defaults.
    EXPECT_EQ(body(), skinSet(0)) << "the saved choices come 0.1 s after the start";
    game.seconds(0.1);
    EXPECT_EQ(body(), skinSet(2));
    EXPECT_EQ(hair(), hairSet(3));
    EXPECT_EQ(eyes(), face(5));
    launch();
    open();
    EXPECT_TRUE(marked("Skin", 2) && marked("Hair", 3) && marked("Eyes", 5));
    click("CustomizeMenu.exitBtn");
    EXPECT_TRUE(up("mainUI"));
    EXPECT_TRUE(up("missionUI"));
}

TEST_F(Customize, TheChosenLookRunsAndComesBackAfterTheKnockedOutFace) {
    launch();
    open();
    // A face other than 0 is needed here, or a return to the default after the revival would look
    // the same as a return to the chosen one.
    click("CustomizeMenu.changeEyes 1");
    click("CustomizeMenu.changeHair 2");
    click("CustomizeMenu.exitBtn");
    startRun();
    game.seconds(1);
    EXPECT_EQ(hair(), hairSet(2));
    EXPECT_EQ(eyes(), face(1));
    dieAndWaitForOffer();
    // At the offer the eyes show the knocked-out sprite, which proves that the chosen face was
    // really replaced before the check that it comes back.
    EXPECT_EQ(eyes(), game.scene().service<ArtLibrary>()->find("character/eyes_closed"));
    click("RevivalMenu.freeReviveBtn");
    game.seconds(6);  // the revival's ghost and its end
    EXPECT_EQ(eyes(), face(1)) << "the chosen face is back, not the first one";
    EXPECT_EQ(hair(), hairSet(2));
}

TEST_F(Customize, TheVipColoursAreBoughtOnceWithExactlyTheirPrice) {
    launch();
    open();
    const int price = menu().VIPprice;
    ASSERT_GT(price, 0);
    // A result of false means the press did not reach the choice, and the unchanged body below
    // confirms that nothing was put on.
    EXPECT_FALSE(game.click("CustomizeMenu.changeSkin 4")) << "the lock covers the VIP skins";
    EXPECT_FALSE(game.click("CustomizeMenu.changeHair 5")) << "and the VIP hairs";
    EXPECT_EQ(body(), skinSet(0));

    // One gem short is the nearest balance that must be refused; the exact price, tried further
    // down, must be accepted and leave 0.
    gems(float(price - 1));
    click("CustomizeMenu.BuyVIPColors");
    EXPECT_FLOAT_EQ(wallet().totalGemCountSG(), float(price - 1)) << "too few gems buy nothing";
    EXPECT_FALSE(up("customizeUI")) << "too few gems: the exchange shop opens in its place";
    EXPECT_TRUE(up("vipShopUI"));
    EXPECT_FALSE(up("mainUI"));
    click("ShopMenu.exitBtn");
    // The refused purchase led away from this screen, so it is opened again from the title to see
    // that the lock is still there.
    open();
    EXPECT_TRUE(up("VIPcolors"));

    gems(float(price));
    click("CustomizeMenu.BuyVIPColors");
    EXPECT_FLOAT_EQ(wallet().totalGemCountSG(), 0);
    EXPECT_FLOAT_EQ(game.prefs().getFloat(keys::totalGemCount, -1), 0);
    // The flag is saved as text, not as a number, and the last part of the range test below relies
    // on that by saving another word.
    EXPECT_EQ(game.prefs().getString(keys::vipColorsFlag, ""), "True");
    EXPECT_FALSE(game.prefs().hasStagedWrites());
    EXPECT_FALSE(up("VIPcolors"));
    click("CustomizeMenu.changeSkin 4");
    click("CustomizeMenu.changeHair 5");
    EXPECT_EQ(body(), skinSet(4));
    EXPECT_EQ(hair(), hairSet(5));
    gems(100);
    menu().BuyVIPColors();  // bought for good: a second purchase takes nothing
    EXPECT_FLOAT_EQ(wallet().totalGemCountSG(), 100);

    game.relaunch();
    launch();
    EXPECT_TRUE(menu().VIPColorsFlag);
    // The customisation screen is not open at this point, so the lock's own shown state is read.
    EXPECT_FALSE(game.object("VIPcolors").shownSelf()) << "the lock stays off after a relaunch";
    EXPECT_EQ(body(), skinSet(4));
    EXPECT_EQ(hair(), hairSet(5));
}

TEST_F(Customize, SavedChoicesOutOfRangeLoadAsTheDefaults) {
    struct Case {
        const char* key;
        // The list tries both sides of the range: with six skins the valid choices are 0 to 5, so
        // 6 and -1 are the nearest wrong ones, and the others lie far outside.
        int value;
    } cases[] = {
        {keys::skinSelected, 6},   {keys::skinSelected, -1},       {keys::hairSelected, 99},
        {keys::eyesSelected, 1000}, {keys::eyesSelected, -2147483647},
    };
    // Each pass spoils one key and then checks all three choices. That works because the pass
    // before has had its bad value replaced by the default in the saved store.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        relaunchWith(c.key, c.value);
        launch();
        EXPECT_EQ(menu().skinSelected, 0);
        EXPECT_EQ(menu().hairSelected, 0);
        EXPECT_EQ(menu().eyesSelected, 0);
        EXPECT_EQ(body(), skinSet(0));
        EXPECT_EQ(hair(), hairSet(0));
        EXPECT_EQ(eyes(), face(0));
        // The fallback of -1 tells a default that was written back from a key that was merely
        // removed.
        EXPECT_EQ(game.prefs().getInt(c.key, -1), 0) << "the default is written back";
    }
    game.prefs().setString(keys::vipColorsFlag, "maybe");
    game.prefs().flush();
    game.relaunch();
    launch();
    EXPECT_FALSE(menu().VIPColorsFlag) << "a flag that does not read as true keeps the lock";
    EXPECT_TRUE(game.object("VIPcolors").shownSelf());
}

TEST_F(Customize, TheBackKeyLeavesTheScreenATenthOfASecondAfterItsRelease) {
    launch();
    open();
    // Throws away the sounds made by opening the screen, so the button sound checked next comes
    // from the key press.
    soundsSinceLastLook();
    game.keyDown("Escape");
    game.frames(1);
    EXPECT_TRUE(contains(soundsSinceLastLook(), "btnSound"));
    game.keyUp("Escape");
    game.frames(1);
    // One frame after the release the screen must still be up: the press gives the sound, the
    // release starts the delay, and the 0.15 s below carries past its end.
    EXPECT_TRUE(up("customizeUI"));
    game.seconds(0.15);
    EXPECT_FALSE(up("customizeUI"));
    EXPECT_TRUE(up("mainUI"));
    // The title screen answers the same key, and it is showing again by now, so one press handled
    // twice would appear here as its exit window.
    EXPECT_FALSE(up("exitUI")) << "the title screen's back key did not fire as well";
}

}  // namespace
}  // namespace lm
