// The driver's `ad` verb reaches the rewarded-video stand-in; what it cannot do is refused.
#include <gtest/gtest.h>

#include "app/script.h"
#include "support/game_harness.h"

namespace lm {
namespace {

TEST(AdVerb, ParsesItsThreeFormsAndRejectsOthers) {
    // The value keeps the rest of the line as one string, spaces included, so "load ok 3" arrives
    // unsplit.
    Script s = parseScript("1 ad close\n2 ad fill 0.25\n3 ad script load ok 3\n", "t.txt");
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].adAction, "close");
    EXPECT_EQ(s.commands[1].value, "0.25");
    EXPECT_EQ(s.commands[2].value, "load ok 3");
    // In turn: no action, an unknown action, a missing value, and a word too many.
    for (const char* bad : {"1 ad", "1 ad open", "1 ad fill", "1 ad close now"})
        EXPECT_THROW(parseScript(bad, "t.txt"), ScriptError) << bad;
}

TEST(AdVerb, RefusesWhatTheProviderCannotDo) {
    HarnessOptions desktop;
    desktop.scriptedAds = false;
    GameHarness game(desktop);
    // All four are due at time 0, so two frames carry them out. Three are refused, in script
    // order; the fill of 0.5 goes through where 2 does not.
    game.session().setScript(parseScript("0 ad close\n0 ad fill 2\n0 ad script load ok 1\n0 ad fill 0.5\n", "t.txt"));
    game.frames(2);
    auto dump = game.dumpJson();
    ASSERT_EQ(dump["refused"].size(), 3u) << dump["refused"];
    EXPECT_EQ(dump["refused"][0]["reason"], "no video is showing");
    EXPECT_EQ(dump["refused"][2]["reason"], "ad script needs the scripted ad provider");
}

}  // namespace
}  // namespace lm
