// The shop as a player uses it: buying clothing, durations, ghost looks and coin packs with enough
// and with too little money, wearing and what it changes in a run, the world locks, potions during
// a drain, the taffy exchange, the scroll arrows, and what survives a relaunch or a tampered store.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ads/ads_manager.h"
#include "app/script.h"
#include "core/saved_keys.h"
#include "game/shop_fixture.h"
#include "platform/animator.h"
#include "platform/body2d.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_widgets.h"

namespace lm {
namespace {

using Shop = ShopFixture;

// ---------------------------------------------------------------- buying

// One purchase of each kind: the tabs that show its control, the control, the currency and the
// price the scene data gives, and what shows that it was bought.
struct Purchase {
    // Label shown in failure traces. One test also compares it with the exact text "coin pack" to
    // treat that row differently, so renaming that row changes the test's path.
    const char* what;
    // Handlers clicked in this order after the title screen's shop button. The list is empty for
    // hats because the shop opens on its clothing screen with the hat page showing.
    std::vector<const char*> tabs;
    // Handler and its argument, parted by a space, in the form the harness clicks:
    // "ClothShopMenu.BuyHatWithCoin 1" buys item 1.
    std::string control;
    // True when the price is in gems, false when it is in coins. The tests use it to choose which
    // balance to fill and which one to check.
    bool gems;
    float price;
    // Evaluated after the click in both directions: it must hold after a paid purchase and must
    // not hold after one that was short of money. It receives the fixture so that it reads the
    // menus' state at that moment.
    std::function<bool(Shop&)> bought;
};

// Builds the table from the prices held by the live menus, so a changed price in the scene data
// needs no change here. The rows share one session and purchases stay owned, which is why the coin
// and gem rows for hats and masks name different items: a row's item must not be owned before its
// turn. The coin pack's check compares the whole coin balance with the pack's value, so it works
// only when the wallet starts that row without coins. The magnet row expects 11 seconds, a base of
// 10 plus the one bought.
std::vector<Purchase> purchases(Shop& t) {
    ClothShopMenu& c = t.cloth();
    PowerupShopMenu& p = t.powerups();
    return {
        {"hat for coins", {}, "ClothShopMenu.BuyHatWithCoin 1", false, float(c.hatCostsCoin[1]),
         [](Shop& s) { return s.cloth().hatFlags[1] && s.cloth().hatSelected == 1; }},
        {"hat for gems", {}, "ClothShopMenu.BuyHatWithGem 2", true, float(c.hatCostsGem[2]),
         [](Shop& s) { return s.cloth().hatFlags[2] && s.cloth().hatSelected == 2; }},
        {"mask for coins", {"ClothShopMenu.maskBtnClick"}, "ClothShopMenu.BuyMaskWithCoin 2", false,
         float(c.maskCostsCoin[2]), [](Shop& s) { return s.cloth().maskFlags[2] && s.cloth().maskSelected == 2; }},
        {"mask for gems", {"ClothShopMenu.maskBtnClick"}, "ClothShopMenu.BuyMaskWithGem 1", true,
         float(c.maskCostsGem[1]), [](Shop& s) { return s.cloth().maskFlags[1] && s.cloth().maskSelected == 1; }},
        {"a second of magnet", {"ShopMenu.powerupBtnClick"}, "PowerupShopMenu.timeIncrease 0", false,
         float(p.timeCost[0]), [](Shop& s) { return s.powerups().magnetAddTime == 1 && s.powerups().powerupTimes[0] == 11; }},
        {"ghost look", {"ShopMenu.powerupBtnClick", "PowerupShopMenu.ghostBtnClick"}, "PowerupShopMenu.BuyGhostWithGem 1",
         true, float(p.ghostCosts[1]), [](Shop& s) { return s.powerups().ghostFlags[1] && s.powerups().selectedGhost == 1; }},
        {"coin pack", {"ShopMenu.vipBtnClick", "VIPShopMenu.coinBtnClick"}, "VIPShopMenu.buyCoin 0", true,
         float(t.exchange().coinCosts[0]),
         [](Shop& s) { return s.wallet().totalCoinCountSG() == float(s.exchange().coinValue[0]); }},
    };
}

// Runs the whole table in one session, giving the wallet the exact price before each row. A
// balance equal to the price must be enough, and afterwards the currency that paid must stand at
// zero.
TEST_F(Shop, EachKindIsBoughtWithExactlyItsPriceAndLeavesNothing) {
    launch();
    for (const Purchase& p : purchases(*this)) {
        SCOPED_TRACE(p.what);
        // The other currency is left at zero, so a control that charged the wrong one could not
        // pass. Hat 1 costs 150 coins and gets a wallet of 150 coins and 0 gems.
        setWallet(p.gems ? 0 : p.price, p.gems ? p.price : 0, 0);
        // Reports pile up over the session. Without this, the sum taken after the click would
        // include the spends of earlier rows.
        missions().reports.clear();
        openShop(p.tabs);
        clickArg(p.control);
        game.frames(1);
        EXPECT_TRUE(p.bought(*this));
        // Looks at the currency that paid. For the coin pack that is gems, since its coin balance
        // has just gone up.
        EXPECT_EQ(p.gems ? wallet().totalGemCountSG() : wallet().totalCoinCountSG(), 0.0f);
        EXPECT_EQ(reportedSpends(), p.gems ? 0.0f : p.price) << "coin spends count toward spendcoins, gems do not";
        // The fallback of -1 tells a key that was never written from a stored balance of 0.
        EXPECT_EQ(game.prefs().getFloat(p.gems ? keys::totalGemCount : keys::totalCoinCount, -1), 0.0f)
            << "the balance is written at once";
        // Returns to the title screen, because the next row's openShop begins by clicking the
        // title screen's shop button.
        click("ShopMenu.exitBtn");
    }
}

// Walks the same table with one unit too little each time. The click itself goes through, but it
// must leave the balances, the ownership and the mission reports as they were and bring up the
// exchange screen instead.
TEST_F(Shop, TooLittleBuysNothingAndOpensTheExchangeWhereTheMoneyComesFrom) {
    launch();
    for (const Purchase& p : purchases(*this)) {
        SCOPED_TRACE(p.what);
        // This is the balance handed out, one below the price, not the amount that is missing: for
        // hat 1 at 150 coins it is 149.
        const float shortBy = p.price - 1;
        setWallet(p.gems ? 0 : shortBy, p.gems ? shortBy : 0, 0);
        missions().reports.clear();
        openShop(p.tabs);
        // The coin pack's own tabs have already opened the exchange on its coin page, so it can
        // neither expect that screen to be closed nor be moved to the taffy page, where its
        // control is not shown. For the other rows, starting from the taffy page gives the later
        // coin page check a meaning: the page has to change for it to pass.
        if (std::string(p.what) != "coin pack") {
            ASSERT_TRUE(up("vipShopUI") == false);
            // The exchange shop keeps its last page; start from the taffy page.
            exchange().taffyBtnClick();
        }
        clickArg(p.control);
        game.frames(1);
        EXPECT_FALSE(p.bought(*this));
        EXPECT_EQ(wallet().totalCoinCountSG(), p.gems ? 0 : shortBy);
        EXPECT_EQ(wallet().totalGemCountSG(), p.gems ? shortBy : 0);
        EXPECT_EQ(reportedSpends(), 0.0f);
        EXPECT_TRUE(up("shopUI"));
        EXPECT_TRUE(up("vipShopUI")) << "the exchange shop opens";
        EXPECT_FALSE(up("clothShopUI"));
        EXPECT_FALSE(up("powerupShopUI"));
        // Gem prices are left out because a shortage of gems makes no promise here about which
        // page of the exchange shows.
        if (!p.gems) {
            EXPECT_TRUE(up("coinScroll")) << "coins short: at its coin page";
        }
        EXPECT_FALSE(up("mainUI"));
        EXPECT_FALSE(up("missionUI"));
        click("ShopMenu.exitBtn");
    }
}

// The same as a script of the driver: too few coins, then enough, through the clicks a player makes.
TEST_F(Shop, AScriptBuysAndWearsThroughTheDriver) {
    // The first column is the time in seconds, and the script starts at 1.3, after the 1.2 seconds
    // that launch() would wait. With 149 coins the purchase at 1.5 fails and moves the shop to the
    // exchange, so the clothes tab has to be clicked at 1.7 before the second try with 150 can
    // reach the hat. The powerup number 7 is outside the six that exist, numbered 0 to 5, and is
    // there to be refused.
    const char* script = R"(1.3 set ScoreManager.totalCoinCountSG 149
1.4 click MainMenu.shopBtn
1.5 click ClothShopMenu.BuyHatWithCoin 1
1.6 dump
1.7 click ShopMenu.clothesBtnClick
1.8 set ScoreManager.totalCoinCountSG 150
1.9 click ClothShopMenu.BuyHatWithCoin 1
2.0 click ShopMenu.powerupBtnClick
2.1 click PowerupShopMenu.timeIncrease 7
2.2 dump
2.3 quit
)";
    game.session().setScript(parseScript(script, "shop.txt"));
    game.session().run({});
    const auto& snaps = game.session().dump()["snapshots"];
    ASSERT_EQ(snaps.size(), 2u);
    // A snapshot is indexed by object name, then component name, then field, which is why the same
    // name appears twice in a row.
    const auto& shortOf = snaps[0]["objects"];
    EXPECT_TRUE(shortOf["VIPShopMenu"]["VIPShopMenu"]["vipShopUI"]["active"].get<bool>());
    EXPECT_FALSE(shortOf["ClothShopMenu"]["ClothShopMenu"]["hatFlags"][1].get<bool>());
    EXPECT_EQ(shortOf["ScoreManager"]["ScoreManager"]["totalCoinCountSG"].get<float>(), 149);
    const auto& bought = snaps[1]["objects"];
    EXPECT_TRUE(bought["ClothShopMenu"]["ClothShopMenu"]["hatFlags"][1].get<bool>());
    EXPECT_EQ(bought["ClothShopMenu"]["ClothShopMenu"]["hatSelected"].get<int>(), 1);
    EXPECT_EQ(bought["ScoreManager"]["ScoreManager"]["totalCoinCountSG"].get<float>(), 0);
    // A purchase without enough money is a click that goes through, not a refusal. The list for
    // the second snapshot must therefore hold a single entry, whose reason names the handler.
    ASSERT_EQ(snaps[1]["refused"].size(), 1u) << "only the powerup that does not exist";
    EXPECT_NE(snaps[1]["refused"][0]["reason"].get<std::string>().find("timeIncrease"), std::string::npos);
}

// Asks for coins while the gallery covers the title screen. The coin page must replace the
// gallery, and the title screen must not come back up behind the shop.
TEST_F(Shop, ShortOfCoinsFromASideScreenClosesItFirst) {
    launch();
    click("MainMenu.galleryBtn");
    ASSERT_TRUE(up("galleryUI"));
    wallet().BuyCoinBtn();
    game.frames(1);
    EXPECT_FALSE(up("galleryUI"));
    EXPECT_TRUE(up("coinScroll"));
    EXPECT_FALSE(up("mainUI"));
}

TEST_F(Shop, TheCounterPanelsDoorsOpenTheExchangePages) {
    launch();
    struct Case {
        const char* door;
        const char* page;
    };
    // The order of the cases matters. The gem door does not choose a page, so its expected coin
    // page is the one left by the coin door just before it; placed after the taffy door it would
    // show the taffy page.
    for (const Case& c : {Case{"ScoreManager.BuyTaffyBtn", "taffyScroll"}, Case{"ScoreManager.BuyCoinBtn", "coinScroll"},
                          Case{"ScoreManager.BuyGemBtn", "coinScroll"}}) {
        SCOPED_TRACE(c.door);
        click(c.door);
        game.frames(1);
        EXPECT_TRUE(up("vipShopUI"));
        EXPECT_TRUE(up(c.page)) << "the gem door leaves the page last shown";
        // The page in view has its own tab disabled. The page name is compared through std::string
        // so that the characters are compared and not the two pointers.
        EXPECT_FALSE(usable(c.page == std::string("taffyScroll") ? "taffyBtn" : "coinBtn"));
        EXPECT_TRUE(up("scoreUI")) << "the balances stay in view over the shop";
    }
    // The loop never leaves the shop between doors, yet a single exit must lead straight back to
    // the title screen.
    click("ShopMenu.exitBtn");
    EXPECT_TRUE(up("mainUI"));
    EXPECT_TRUE(up("missionUI"));
    EXPECT_FALSE(up("shopUI"));
}

TEST_F(Shop, OnlyOneScreenAndOnePageAreUpAndTheirTabsAreUnusable) {
    launch();
    openShop();
    EXPECT_TRUE(up("clothShopUI")) << "the title screen opens the shop on its clothing";
    EXPECT_TRUE(up("hatScroll"));
    struct Case {
        const char* tab;
        const char* screen;
        const char* tabObject;
    };
    // Clothing comes last for two reasons: the shop opens on it, so its tab could not be clicked
    // first, and the mask tab clicked after the loop needs the clothing screen in view.
    for (const Case& c : {Case{"ShopMenu.powerupBtnClick", "powerupShopUI", "powerupBtn"},
                          Case{"ShopMenu.vipBtnClick", "vipShopUI", "vipBtn"},
                          Case{"ShopMenu.clothesBtnClick", "clothShopUI", "clothesBtn"}}) {
        click(c.tab);
        int upCount = 0;
        for (const char* s : {"clothShopUI", "powerupShopUI", "vipShopUI"}) upCount += up(s);
        EXPECT_EQ(upCount, 1);
        EXPECT_TRUE(up(c.screen));
        EXPECT_FALSE(usable(c.tabObject));
        EXPECT_FALSE(game.click(c.tab)) << "the tab in view cannot be clicked again";
    }
    click("ClothShopMenu.maskBtnClick");
    EXPECT_TRUE(up("maskScroll"));
    EXPECT_FALSE(up("hatScroll"));
    EXPECT_FALSE(usable("maskBtn"));
    EXPECT_TRUE(usable("hatBtn"));
}

TEST_F(Shop, TheBackKeyLeavesTheShopATenthOfASecondAfterItsRelease) {
    launch();
    openShop();
    game.keyDown("Escape");
    game.frames(1);
    game.keyUp("Escape");
    game.frames(1);
    EXPECT_TRUE(up("shopUI"));
    game.seconds(0.12);
    EXPECT_FALSE(up("shopUI"));
    EXPECT_TRUE(up("mainUI"));
}

// ---------------------------------------------------------------- wearing

TEST_F(Shop, AFreshInstallWearsNothingAndHasTheBaseMaxima) {
    launch();
    EXPECT_EQ(cloth().hatSelected, 0);
    EXPECT_EQ(cloth().maskSelected, 0);
    EXPECT_FALSE(game.object("hat").shownSelf());
    EXPECT_FALSE(game.object("mask").shownSelf());
    // Item 0 stands for wearing nothing, but it still has an entry in the bonus tables. The
    // maximum is 100 plus that entry, so the check holds even if the entry is not zero.
    EXPECT_EQ(player().playerFullHealth, 100 + cloth().maskHps[0]);
    EXPECT_EQ(player().playerFullEnergy, 100 + cloth().hatMps[0]);
    EXPECT_EQ(player().parachuteForceSG(), cloth().parachuteForces[0]);
    EXPECT_EQ(healthBar().charmHpReg, 0.0f);
    EXPECT_EQ(energyBar().charmMpReg, 0.0f);
    EXPECT_EQ(powerups().selectedGhost, 0);
    EXPECT_EQ(powerups().powerupTimes, powerups().powerupMinTimes);
}

TEST_F(Shop, WearControlsReadEquipForTheWornItemAndSelectForTheOthers) {
    launch();
    setWallet(100000, 0, 0);
    openShop();
    clickArg("ClothShopMenu.BuyHatWithCoin 1");
    clickArg("ClothShopMenu.BuyHatWithCoin 2");
    // A purchase also puts the item on. Hat 2 was bought last and is worn, so hat 1, worn for a
    // moment after its own purchase, is back to "Select". Hat 0 has a wear control without having
    // been bought, which is how a hat is taken off.
    EXPECT_EQ(text("hat2EquibBtnText"), "Equip");
    EXPECT_FALSE(usable("hat2EquibBtn"));
    EXPECT_EQ(text("hat1EquibBtnText"), "Select");
    EXPECT_EQ(text("hat0EquibBtnText"), "Select");
    EXPECT_FALSE(up("hat2BuyBtn")) << "an owned item shows its wear control instead of its prices";
    EXPECT_FALSE(up("hat2GemBtn"));
    EXPECT_FALSE(game.click("ClothShopMenu.BuyHatWithCoin 3")) << "item 3 is under its world's cover";
    // Choosing item 0 hides the hat's sprite and brings the energy maximum back to the entry for
    // no hat. Going on to hat 1 shows that an owned hat can be worn again without paying.
    clickArg("ClothShopMenu.WearHat 0");
    EXPECT_FALSE(game.object("hat").shownSelf());
    EXPECT_EQ(text("hat0EquibBtnText"), "Equip");
    EXPECT_EQ(player().playerFullEnergy, 100 + cloth().hatMps[0]);
    clickArg("ClothShopMenu.WearHat 1");
    EXPECT_TRUE(game.object("hat").shownSelf());
    EXPECT_EQ(game.object("hat").get<SpriteRenderer>()->sprite, cloth().hatSprites[1]);
    EXPECT_EQ(player().playerFullEnergy, 100 + cloth().hatMps[1]);
}

TEST_F(Shop, AWornMaskRaisesMaximumHealthInTheBarsAndRefillsThem) {
    launch();
    setWallet(0, 1000, 0);
    openShop({"ClothShopMenu.maskBtnClick"});
    clickArg("ClothShopMenu.BuyMaskWithGem 2");
    click("ShopMenu.exitBtn");
    const float full = 100 + cloth().maskHps[2];
    // Guards the checks that follow: if the mask gave no bonus, the maximum would be 100 with or
    // without it and they would prove nothing.
    ASSERT_GT(full, 100);
    startRun();
    game.seconds(1.5);
    EXPECT_EQ(player().playerFullHealth, full);
    EXPECT_EQ(healthBar().max, full) << "the bar's range is the new maximum";
    EXPECT_EQ(text(healthBar().contentText), std::to_string(int(full)));
    // Wearing refills both bars even when they were not full.
    player().currentHealth = 30;
    player().currentEnergy = 20;
    cloth().WearMask(0);
    // The refill goes to the new maximum, not to the higher one of the mask just taken off. Energy
    // is refilled as well, although a mask changes only the health maximum.
    EXPECT_EQ(player().currentHealth, 100 + cloth().maskHps[0]);
    EXPECT_EQ(player().currentEnergy, player().playerFullEnergy);
}

TEST_F(Shop, CharmsRegenerateTheirBarsInARun) {
    launch();
    openShop();
    clickArg("ClothShopMenu.WearHpCharm 1");
    EXPECT_TRUE(game.object("Charm").shownSelf());
    EXPECT_EQ(game.object("Charm").get<SpriteRenderer>()->sprite, cloth().charmHpSprites[1]);
    click("ShopMenu.exitBtn");
    startRun();
    game.seconds(0.3);
    // The bar and the character each hold a health value, so both are set to 50 to start the
    // measurement from the same point. The value is well below the maximum, which leaves room to
    // regenerate.
    healthBar().setValues(50, 0, player().playerFullHealth);
    player().currentHealth = 50;
    game.seconds(1.5);
    ASSERT_TRUE(player().runningSG()) << "still on the starting platform";
    // The starting 50 plus 1.5 seconds at the charm's rate per second; a rate of 2 would give 53.
    // The tolerance of 0.2 allows for the length of single frames.
    const float expected = 50 + 1.5f * cloth().charmRegHps[1];
    EXPECT_NEAR(player().currentHealth, expected, 0.2f) << "health regenerates only through the charm";

    // An energy charm after a health charm keeps both regenerations; only the energy charm shows.
    cloth().WearMpCharm(0);
    EXPECT_EQ(healthBar().charmHpReg, cloth().charmRegHps[1]);
    EXPECT_EQ(energyBar().charmMpReg, cloth().charmRegMps[0]);
    EXPECT_EQ(game.object("Charm").get<SpriteRenderer>()->sprite, cloth().charmMpSprites[0]);
    // Entry 0 of the combined charm takes both charms off: the sprite goes and both rates fall to
    // zero, including the health rate that had outlasted the change to the energy charm.
    cloth().WearBothCharm(0);
    EXPECT_FALSE(game.object("Charm").shownSelf());
    EXPECT_EQ(healthBar().charmHpReg, 0.0f);
    EXPECT_EQ(energyBar().charmMpReg, 0.0f);
}

TEST_F(Shop, TheParachuteWornSetsHowFastTheCharacterSinks) {
    launch();
    openShop();
    for (int chute = 0; chute < ClothShopMenu::kParachutes; ++chute) {
        SCOPED_TRACE(chute);
        clickArg("ClothShopMenu.WearParachute " + std::to_string(chute));
        EXPECT_EQ(player().parachuteForceSG(), cloth().parachuteForces[size_t(chute)]);
        EXPECT_EQ(game.object("Parachute").get<SpriteRenderer>()->sprite, cloth().parachuteSprites[size_t(chute)]);
    }
    // The loop leaves the last parachute worn. The glide is measured against entry 1, so that one
    // is put on explicitly.
    clickArg("ClothShopMenu.WearParachute 1");
    click("ShopMenu.exitBtn");
    startRun();
    game.seconds(1.0);
    // Up high, then open the parachute and let the fall settle.
    player().object().setPosition({player().object().position().x, 6, 0});
    game.frames(2);
    // Here the name is an input that is held down, not the scene object whose sprite was checked
    // above. It stays pressed until after the speed has been read, since the glide depends on the
    // open parachute.
    game.press("Parachute");
    game.seconds(0.8);
    ASSERT_TRUE(player().parachuteFlag);
    // Falling is a negative vertical velocity, so the parachute's value is negated: a force of 3
    // would mean a settled speed of -3.
    EXPECT_NEAR(player().body()->velocity().y, -cloth().parachuteForces[1], 0.1f) << "the glide of the worn parachute";
    game.release("Parachute");
}

TEST_F(Shop, AWorldsUnlockLiftsTheCoverOfItsItemsOnly) {
    launch();
    openShop();
    EXPECT_TRUE(game.object("hat3GrayBtn").shownSelf());
    EXPECT_TRUE(game.object("mask4GrayBtn").shownSelf());
    // Enough candy banked in world 0 opens world 1; the worlds' unlock tells the shop.
    WorldManager& worlds = game.find<WorldManager>("WorldManager");
    // Gives world 0 exactly the candy that world 1 asks for, so reaching the threshold is enough
    // to unlock it. World 2 must stay locked, or the covers expected to remain would be lifted
    // too.
    wallet().candyPoints[0] = worlds.candyPNeeded[1];
    worlds.UnlockWorlds();
    ASSERT_TRUE(worlds.worldFlags[1]);
    ASSERT_FALSE(worlds.worldFlags[2]);
    EXPECT_FALSE(game.object("hat3GrayBtn").shownSelf()) << "items 3 come with world 1";
    EXPECT_FALSE(game.object("mask3GrayBtn").shownSelf());
    EXPECT_TRUE(game.object("hat4GrayBtn").shownSelf());
    EXPECT_TRUE(game.object("mask5GrayBtn").shownSelf());
    setWallet(100000, 0, 0);
    scrollToEnd();
    clickArg("ClothShopMenu.BuyHatWithCoin 3");
    EXPECT_TRUE(cloth().hatFlags[3]);
    EXPECT_FALSE(game.click("ClothShopMenu.BuyHatWithCoin 5")) << "a covered item cannot be bought";
}

// ---------------------------------------------------------------- durations and ghosts

TEST_F(Shop, EachSecondCostsTheNextPriceUntilTheDurationIsFull) {
    launch();
    setWallet(100000, 0, 0);
    openShop({"ShopMenu.powerupBtnClick"});
    PowerupShopMenu& p = powerups();
    EXPECT_EQ(text("nomanaTimeSeconds"), std::to_string(p.powerupMinTimes[3]) + " Seconds");
    float spent = 0;
    for (int level = 0; level < PowerupShopMenu::kSecondsForSale; ++level) {
        EXPECT_EQ(text("nomanaTimeBuyText"), std::to_string(p.timeCost[size_t(level)]));
        const float before = wallet().totalCoinCountSG();
        clickArg("PowerupShopMenu.timeIncrease 3");
        spent += before - wallet().totalCoinCountSG();
        EXPECT_EQ(before - wallet().totalCoinCountSG(), float(p.timeCost[size_t(level)]));
    }
    EXPECT_EQ(p.nomanaAddTime, 5);
    EXPECT_EQ(p.powerupTimes[3], p.powerupMaxTimes[3]);
    // The leading spaces are part of the label's text, and the comparison is exact.
    EXPECT_EQ(text("nomanaTimeBuyText"), "     Full");
    EXPECT_FALSE(usable("nomanaTimeBuy"));
    EXPECT_FALSE(game.object("nomanaTimeBuyIcon").shownSelf()) << "the price's coin goes with the price";
    EXPECT_FALSE(game.click("PowerupShopMenu.timeIncrease 3"));
    // The store holds the seconds bought, 5, and not the resulting duration of 10.
    EXPECT_EQ(game.prefs().getInt(keys::powerupAddTime[3], -1), 5);
    EXPECT_EQ(text("magnetTimeSeconds"), std::to_string(p.powerupMinTimes[0]) + " Seconds") << "others unchanged";
}

TEST_F(Shop, AGhostLookIsWornAndPlayedWhenAGhostStarts) {
    launch();
    setWallet(0, 1000, 0);
    openShop({"ShopMenu.powerupBtnClick", "PowerupShopMenu.ghostBtnClick"});
    clickArg("PowerupShopMenu.BuyGhostWithGem 3");
    EXPECT_EQ(powerups().selectedGhost, 3);
    EXPECT_EQ(text("ghost3EquibBtnText"), "Equip");
    EXPECT_EQ(text("ghost0EquibBtnText"), "Select");
    EXPECT_FALSE(up("ghost3BuyBtn"));
    // Buying look 2 also puts it on. That makes the next click a real change back to look 3, which
    // is already owned.
    clickArg("PowerupShopMenu.BuyGhostWithGem 2");
    clickArg("PowerupShopMenu.changeGhost 3");
    EXPECT_EQ(powerups().selectedGhost, 3);
    click("ShopMenu.exitBtn");
    startRun();
    player().activeGhost(4);
    game.frames(2);
    // Looks are numbered from 0, so the fourth is number 3, matching the animation state "ghost03"
    // checked next.
    EXPECT_TRUE(player().sweetcandyFlagSG()) << "the fourth look brings sweet candy along";
    EXPECT_TRUE(player().playerAnimator->isInState("ghost03"));
}

// ---------------------------------------------------------------- potions

TEST_F(Shop, PotionsAreOfferedOnlyWhileAHazardDrainsTheirBar) {
    launch();
    openShop({"ShopMenu.powerupBtnClick"});
    clickArg("PowerupShopMenu.selectHpPotion 1");
    clickArg("PowerupShopMenu.buyHpPotion 1");
    clickArg("PowerupShopMenu.buyHpPotion 1");
    EXPECT_EQ(potions().hpPotionSelected, 1);
    EXPECT_EQ(potions().hpPotionNumbers[1], 2);
    // The counts in the manager are checked straight after the clicks, while the labels are read
    // only after a frame has run.
    game.frames(1);
    EXPECT_EQ(text("hpPotion1Count"), "x2");
    EXPECT_FALSE(usable("hpPotion1SelectBtn")) << "the chosen kind's control is unusable";
    click("ShopMenu.exitBtn");
    startRun();
    game.frames(1);
    EXPECT_FALSE(game.click("PotionManager.useHpPotion")) << "no drain, no potion";
    EXPECT_EQ(text(potions().hpNumberTxt), "2");

    struct Case {
        const char* drain;
        // Pointers to the drain field a case sets on each bar. Null means that the case leaves
        // that bar alone, and the loop tests for it before use.
        float HealthManager::*hp;
        float EnergyManager::*mp;
        bool hpOffered, mpOffered;
    };
    // Rotten candy drains both bars and still offers neither potion. The other rows set a drain on
    // one bar and expect the potion of that bar alone.
    const Case cases[] = {
        {"rock on health", &HealthManager::rockEffectHp, nullptr, true, false},
        {"spike", &HealthManager::spikeEffectHp, nullptr, true, false},
        {"rotten candy alone", &HealthManager::rottenEffectHp, &EnergyManager::rottenEffectMp, false, false},
        {"rock on energy", nullptr, &EnergyManager::rockEffectMp, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drain);
        if (c.hp) healthBar().*c.hp = 1;
        if (c.mp) energyBar().*c.mp = 1;
        game.frames(1);
        EXPECT_EQ(usable("hpPotionBtn"), c.hpOffered);
        EXPECT_EQ(usable("mpPotionBtn"), c.mpOffered);
        EXPECT_EQ(game.object("hpPotionBtn").get<UiImage>()->color.a, c.hpOffered ? 1.0f : 0.5f);
        // Takes the drain away again, so that it cannot make a potion available in the next case.
        if (c.hp) healthBar().*c.hp = 0;
        if (c.mp) energyBar().*c.mp = 0;
    }
    // The loop ended with all drains at zero, which makes the potion unusable. A rock drain is set
    // again, and a frame is run, before the potion can be clicked.
    healthBar().rockEffectHp = 1;
    game.frames(1);
    healthBar().setValues(30, 0, player().playerFullHealth);
    player().currentHealth = 30;
    click("PotionManager.useHpPotion");
    EXPECT_EQ(potions().hpPotionNumbers[1], 1);
    EXPECT_NEAR(player().currentHealth, 30 + float(potions().hpPotionQuantitys[1]), 0.5f);
    EXPECT_EQ(healthBar().rockEffectHp, 0.0f) << "drinking cures the drain, as a cupcake does";
    game.frames(1);
    EXPECT_EQ(text(potions().hpNumberTxt), "1");
}

// ---------------------------------------------------------------- exchange

TEST_F(Shop, TaffyIsExchangedOnlyWhenItIsThere) {
    launch();
    openShop({"ShopMenu.vipBtnClick", "VIPShopMenu.taffyBtnClick"});
    EXPECT_FALSE(usable("taffyCoinBtn")) << "no video is ready";
    EXPECT_FALSE(usable("taffyGemBtn"));
    struct Case {
        const char* what;
        float taffy;
        // The plain exchange is clicked. The video cases call the method that pays the reward,
        // because no video is ready and their buttons cannot be used.
        std::function<void()> act;
        float taffyAfter, coinsAfter, gemsAfter;
    };
    // The plain exchange turns 20 taffy into 100 coins. A video takes 10 taffy and pays 100 coins
    // or 10 gems, so 15 taffy leaves 5. With 15 against 20, or 9 against 10, nothing is taken and
    // nothing is paid.
    const Case cases[] = {
        {"20 for coins with 15", 15, [this] { click("VIPShopMenu.taffyCoin20Click"); }, 15, 0, 0},
        {"20 for coins with 20", 20, [this] { click("VIPShopMenu.taffyCoin20Click"); }, 0, 100, 0},
        {"video for coins with 15", 15, [this] { exchange().TaffyCoinEarnedReward(); }, 5, 100, 0},
        {"video for gems with 10", 10, [this] { exchange().TaffyGemEarnedReward(); }, 0, 0, 10},
        {"video paying out after the taffy went", 9, [this] { exchange().TaffyGemEarnedReward(); }, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setWallet(0, 0, c.taffy);
        c.act();
        EXPECT_EQ(wallet().totalTaffyCountSG(), c.taffyAfter);
        EXPECT_EQ(wallet().totalCoinCountSG(), c.coinsAfter);
        EXPECT_EQ(wallet().totalGemCountSG(), c.gemsAfter);
        // A successful exchange writes the taffy balance to the store, while setWallet and a
        // failed exchange do not. For a failed one the key must still be missing, which shows as
        // the fallback of -1.
        EXPECT_EQ(game.prefs().getFloat(keys::totalTaffyCount, -1), c.taffyAfter == c.taffy ? -1 : c.taffyAfter);
        // Removes the key that a successful case wrote. Otherwise a later failed case would find
        // the old balance there instead of the fallback.
        if (c.taffyAfter != c.taffy) game.prefs().deleteKey(keys::totalTaffyCount);
    }
    // Asking for a video needs the taffy first.
    AdsManager& ads = game.find<AdsManager>("AdsManager");
    // Starts from an empty name, so that the next check shows that the request with 9 taffy chose
    // no reward. With 10 the request goes ahead and records which exchange the video is to pay.
    ads.selectedRewardName.clear();
    setWallet(0, 0, 9);
    exchange().taffyCoinClick();
    EXPECT_EQ(ads.selectedRewardName, "");
    setWallet(0, 0, 10);
    exchange().taffyGemClick();
    EXPECT_EQ(ads.selectedRewardName, "taffyGem");
}

// ---------------------------------------------------------------- scroll arrows

TEST_F(Shop, HoldingAnArrowScrollsTheListToItsEndWhereTheArrowGoes) {
    launch();
    openShop();
    UiScrollView& hats = *game.object("hatScroll").get<UiScrollView>();
    EXPECT_TRUE(up("rightScrollBtn"));
    EXPECT_FALSE(up("leftScrollBtn"));
    // One click starts a hold that goes on by itself: the flag stays set and the list moves in
    // each frame until the hold is released or the end is reached.
    click("ShopMenu.scrollRightDown");
    game.frames(10);
    EXPECT_NEAR(hats.normalizedPosition(), 0.10f, 0.001f) << "a hundredth of the way per frame";
    EXPECT_TRUE(up("leftScrollBtn"));
    // After ten frames about 0.90 of the way is left, some 90 frames at a hundredth each. The
    // limit of 120 only keeps a list that never arrives from looping forever.
    for (int i = 0; i < 120 && shop().scrollRightFlag; ++i) game.frames(1);
    EXPECT_EQ(hats.normalizedPosition(), 1.0f);
    EXPECT_FALSE(up("rightScrollBtn"));
    EXPECT_FALSE(shop().scrollRightFlag) << "the hold ends with the arrow";
    click("ShopMenu.scrollLeftDown");
    game.frames(5);
    // Five frames to the left bring the list from 1.0 to 0.95. The five frames after the release
    // must not move it, or it would stand at 0.90.
    shop().scrollLeftUp();
    game.frames(5);
    EXPECT_NEAR(hats.normalizedPosition(), 0.95f, 0.001f) << "letting go stops the list";
    // The exchange pages never show the arrows.
    click("ShopMenu.vipBtnClick");
    game.frames(1);
    EXPECT_FALSE(up("rightScrollBtn"));
    EXPECT_FALSE(up("leftScrollBtn"));
    // The position in this list matters: the last two entries, 4 and 5, must be the taffy page and
    // the coin page of the exchange.
    ASSERT_EQ(shop().scrollRects.size(), 6u);
    EXPECT_EQ(&shop().scrollRects[4]->object(), exchange().taffyScroll);
    EXPECT_EQ(&shop().scrollRects[5]->object(), exchange().coinScroll);
}

// ---------------------------------------------------------------- relaunch and saved state

TEST_F(Shop, PurchasesAndWhatIsWornSurviveARelaunch) {
    launch();
    setWallet(100000, 1000, 0);
    openShop();
    clickArg("ClothShopMenu.BuyHatWithCoin 2");
    click("ClothShopMenu.maskBtnClick");
    clickArg("ClothShopMenu.BuyMaskWithGem 1");
    click("ShopMenu.powerupBtnClick");
    clickArg("PowerupShopMenu.timeIncrease 1");
    clickArg("PowerupShopMenu.timeIncrease 1");
    click("PowerupShopMenu.ghostBtnClick");
    clickArg("PowerupShopMenu.BuyGhostWithGem 2");
    // The balances are copied before the relaunch, since they are the amounts left after five
    // purchases and are compared with what the new session loads.
    const float coins = wallet().totalCoinCountSG(), gems = wallet().totalGemCountSG();
    game.relaunch();
    launch();
    EXPECT_EQ(wallet().totalCoinCountSG(), coins);
    EXPECT_EQ(wallet().totalGemCountSG(), gems);
    EXPECT_TRUE(cloth().hatFlags[2]);
    EXPECT_EQ(cloth().hatSelected, 2);
    EXPECT_TRUE(cloth().maskFlags[1]);
    EXPECT_EQ(cloth().maskSelected, 1);
    EXPECT_TRUE(game.object("hat").shownSelf());
    EXPECT_TRUE(game.object("mask").shownSelf());
    EXPECT_EQ(player().playerFullHealth, 100 + cloth().maskHps[1]);
    EXPECT_EQ(player().playerFullEnergy, 100 + cloth().hatMps[2]);
    EXPECT_EQ(powerups().shieldAddTime, 2);
    EXPECT_EQ(powerups().powerupTimes[1], powerups().powerupMinTimes[1] + 2);
    EXPECT_TRUE(powerups().ghostFlags[2]);
    EXPECT_EQ(powerups().selectedGhost, 2);
    openShop();
    EXPECT_EQ(text("hat2EquibBtnText"), "Equip");
    EXPECT_FALSE(up("hat2BuyBtn"));
}

TEST_F(Shop, TheSavedClothingIsPutOnATenthOfASecondAfterStartWithoutASound) {
    // Both entries are needed. A hat marked as worn without its owned flag loads as no hat at all,
    // and the test would then have nothing to wait for.
    saved::setFlag(game.prefs(), saved::composite(keys::hatFlagsPrefix, 1), true);
    game.prefs().setInt(keys::hatSelected, 1);
    game.prefs().flush();
    game.relaunch();
    // launch() is not used here, because its 1.2 seconds would run past the moment being tested.
    // After three frames the clothing is still waiting: the maximum is the bare 100, without even
    // the entry for no hat.
    game.frames(3);
    EXPECT_EQ(player().playerFullEnergy, 100);
    EXPECT_TRUE(cloth().LateStartFlag);
    game.seconds(0.1);
    EXPECT_FALSE(cloth().LateStartFlag);
    EXPECT_EQ(player().playerFullEnergy, 100 + cloth().hatMps[1]);
    EXPECT_FALSE(contains(soundsSinceLastLook(), "hatSound"));
}

TEST_F(Shop, OlderSavesDurationsBecomeSecondsBought) {
    struct Case {
        const char* what;
        int powerup;
        // Whether the store already holds a count of seconds bought, given by the next field. If
        // it does, that count wins and the older duration is ignored.
        bool hasBought;
        int bought;
        // The older key holds a whole duration, while the newer one holds only the seconds added
        // to the base.
        int legacy;
        int expected;
    };
    // The expected value is the older duration minus the powerup's base, kept between 0 and 5.
    // Magnet has a base of 10, so 13 gives 3. Unlimited energy has a base of 5, so 8 gives 3, and
    // 12 would give 7 but stops at 5. A duration of 3, below its base, gives 0.
    const Case cases[] = {
        {"magnet 13", 0, false, 0, 13, 3},
        {"unlimited energy 8", 3, false, 0, 8, 3},
        {"unlimited energy 12", 3, false, 0, 12, 5},
        {"magnet 15", 0, false, 0, 15, 5},
        {"seconds already bought", 1, true, 2, 14, 2},
        {"equal to the base", 4, false, 0, 10, 0},
        {"below the base", 5, false, 0, 3, 0},
        {"beyond what can be bought", 2, false, 0, 99, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        relaunchWith([&](PrefsStore& s) {
            // The store lives on from case to case, and loading writes the converted seconds into
            // it. Left in place, they would count as already bought and hide the older value of
            // the next case.
            for (int k = 0; k < 6; ++k) s.deleteKey(keys::powerupAddTime[k]);
            for (int k = 0; k < 6; ++k) s.deleteKey(keys::powerupLegacyTime[k]);
            if (c.hasBought) s.setInt(keys::powerupAddTime[c.powerup], c.bought);
            s.setInt(keys::powerupLegacyTime[c.powerup], c.legacy);
        });
        EXPECT_EQ(powerups().powerupTimes[size_t(c.powerup)], powerups().powerupMinTimes[size_t(c.powerup)] + c.expected);
        EXPECT_EQ(game.prefs().getInt(keys::powerupAddTime[c.powerup], -1), c.expected);
        EXPECT_TRUE(game.prefs().hasKey(keys::powerupLegacyTime[c.powerup])) << "the older key stays";
    }
}

TEST_F(Shop, ATamperedStoreLoadsSaneAndNoPurchaseMakesABalanceNegative) {
    relaunchWith([](PrefsStore& s) {
        // Each value is wrong in its own way: negative or not a number for the balances, 99 and -4
        // as item numbers outside the lists, a worn mask that is not owned, and bought seconds far
        // above and below the range of 0 to 5.
        s.setFloat(keys::totalCoinCount, -500);
        s.setFloat(keys::totalGemCount, std::numeric_limits<float>::quiet_NaN());
        s.setFloat(keys::totalTaffyCount, -3);
        s.setInt(keys::hatSelected, 99);
        s.setInt(keys::maskSelected, 2);  // never bought
        s.setInt(keys::selectedGhost, -4);
        saved::setFlag(s, saved::composite(keys::ghostFlagsPrefix, 0), false);
        s.setInt(keys::powerupAddTime[0], 1000000);
        s.setInt(keys::powerupAddTime[1], -7);
    });
    EXPECT_EQ(cloth().hatSelected, 0);
    EXPECT_EQ(cloth().maskSelected, 0) << "an unowned item marked worn is nothing worn";
    EXPECT_EQ(player().playerFullHealth, 100 + cloth().maskHps[0]);
    EXPECT_EQ(powerups().selectedGhost, 0);
    EXPECT_TRUE(powerups().ghostFlags[0]) << "look 0 is owned whatever the store says";
    EXPECT_EQ(powerups().powerupTimes[0], powerups().powerupMaxTimes[0]);
    EXPECT_EQ(powerups().powerupTimes[1], powerups().powerupMinTimes[1]);
    // Whatever the balances loaded as, no purchase below takes them anywhere.
    const float coins = wallet().totalCoinCountSG(), gems = wallet().totalGemCountSG(),
                taffy = wallet().totalTaffyCountSG();
    // Written as "not at least the price" instead of "less than the price", because a comparison
    // with a NaN is false. This form also holds for a balance that loaded as NaN.
    ASSERT_FALSE(coins >= float(cloth().hatCostsCoin[1]));
    ASSERT_FALSE(gems >= float(cloth().hatCostsGem[1]));
    openShop();
    EXPECT_EQ(text("hat0EquibBtnText"), "Equip");
    clickArg("ClothShopMenu.BuyHatWithCoin 1");
    // The failed purchase before this has moved the shop to the exchange, so the wanted screen has
    // to be opened again. tabTo is used since it accepts a tab that is already in view, as the
    // exchange tab is further down.
    tabTo("ShopMenu.clothesBtnClick");
    clickArg("ClothShopMenu.BuyHatWithGem 1");
    tabTo("ShopMenu.powerupBtnClick");
    clickArg("PowerupShopMenu.timeIncrease 2");
    tabTo("ShopMenu.vipBtnClick");
    tabTo("VIPShopMenu.taffyBtnClick");
    click("VIPShopMenu.taffyCoin20Click");
    exchange().TaffyCoinEarnedReward();
    tabTo("VIPShopMenu.coinBtnClick");
    clickArg("VIPShopMenu.buyCoin 0");
    // A NaN is not equal to itself, so a balance that loaded as NaN and stayed so needs its own
    // test to count as unchanged.
    auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(wallet().totalCoinCountSG(), coins)) << "nothing was bought, nothing was paid";
    EXPECT_TRUE(same(wallet().totalGemCountSG(), gems));
    EXPECT_TRUE(same(wallet().totalTaffyCountSG(), taffy));
    game.frames(1);
    for (const char* shown : {"totalCoinText", "totalGemText", "totalTaffyText"})
        EXPECT_EQ(text(shown).find("nan"), std::string::npos) << shown;
    EXPECT_FALSE(cloth().hatFlags[1]);
    // Belongs to powerup 2, the one whose second was tried above without enough coins.
    EXPECT_EQ(powerups().ghostAddTime, 0);
}

}  // namespace
}  // namespace lm
