// The bars' arithmetic, the sound-name table and the settings, and the camera's follow.
#include <set>

#include "core/energy_manager.h"
#include "core/health_manager.h"
#include "course/main_camera.h"
#include "platform/audio.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "platform/prefs_store.h"
#include "run_fixture.h"
#include "screens/audio_manager.h"

namespace lm {
namespace {

// The tests write drain rates straight into the managers' fields, so no obstacle has to be met on
// the course.
class Bars : public RunFixture {
protected:
    void SetUp() override { startRun(); }
    EnergyManager& energy() { return game.find<EnergyManager>("EnergyManager"); }
    HealthManager& health() { return game.find<HealthManager>("HealthManager"); }
};

TEST_F(Bars, EnergyRegeneratesButNotWhileADrainRuns) {
    energy().energyRegen = 10;
    // The player and the manager each hold the energy, so both are set to 60 to start out equal.
    player().currentEnergy = 60;
    energy().setValues(60, 0, 100);
    game.seconds(1.0);
    EXPECT_NEAR(energy().finalValue, 70, 0.01);
    EXPECT_NEAR(player().currentEnergy, 70, 0.01);
    // One second at 5 takes 70 to 65. Had regeneration gone on at 10 beside the drain, the result
    // would be 75.
    energy().rockEffectMp = 5;
    game.seconds(1.0);
    EXPECT_NEAR(energy().finalValue, 65, 0.01) << "drains and does not regenerate";
}

TEST_F(Bars, HealthDrainOfFivePerSecondTakesFiveInOneSecondAndNotBelowZero) {
    health().rockEffectHp = 5;
    game.seconds(1.0);
    EXPECT_NEAR(health().finalValue, 95, 0.01);
    EXPECT_NEAR(player().currentHealth, 95, 0.01);
    health().rockEffectHp = 0;
    // The rock drain is cleared first, so this one acts alone. At 1000 a second the remaining 95
    // last less than a tenth of a second, so the value has to stop at 0 instead of going negative.
    health().spikeEffectHp = 1000;
    game.frames(10);
    EXPECT_FLOAT_EQ(health().finalValue, 0);
}

TEST_F(Bars, NoDrainWhileDashingOrGhost) {
    // Without the ghost flag half a second at 30 would take 15. The exact comparison with 100
    // shows that not even a single frame's share is lost.
    health().rockEffectHp = 30;
    player().ghostFlag = true;
    game.seconds(0.5);
    EXPECT_FLOAT_EQ(health().finalValue, 100);
    player().ghostFlag = false;
    player().dashFlag = true;
    game.frames(10);
    EXPECT_FLOAT_EQ(health().finalValue, 100);
    player().dashFlag = false;
}

TEST_F(Bars, BarsAnimateTowardTheValueShowWholeNumbersAndFreezeWhenPaused) {
    // Lets the opening animation finish, so that the fall measured below starts from a full bar.
    game.seconds(2);
    UiImage* fill = health().content;
    EXPECT_NEAR(fill->fillAmount(), 1.0f, 0.01f) << "the bar filled up from 0 during the run's first seconds";
    player().currentHealth = 57.9f;
    health().setValues(57.9f, 0, 100);
    game.frames(1);
    // The fraction is cut off, not rounded: 57.9 shows as 57, where rounding would show 58.
    EXPECT_EQ(health().contentText->text(), "57");
    const float before = fill->fillAmount();
    game.seconds(0.2);
    EXPECT_LT(fill->fillAmount(), before);
    EXPECT_GT(fill->fillAmount(), 0.579f) << "animates, does not jump";

    game.tap("Escape");
    game.frames(1);
    // The drain is set only after the pause has taken hold. If it still ran, one second would
    // bring 57.9 down to 47.9.
    health().rockEffectHp = 10;
    const float frozen = fill->fillAmount();
    game.seconds(1);
    EXPECT_FLOAT_EQ(fill->fillAmount(), frozen);
    EXPECT_FLOAT_EQ(health().finalValue, 57.9f);
}

TEST_F(Bars, ResetEndsEveryEffect) {
    health().rockEffectHp = 3;
    health().spikeEffectHp = 3;
    health().rottenEffectHp = 3;
    energy().rockEffectMp = 3;
    // The drains run for two frames first, so the reset has effects under way to end and not just
    // freshly written rates.
    game.frames(2);
    health().resetOnRun();
    energy().resetOnRun();
    EXPECT_FALSE(health().rockEffectHpFlag || health().spikeEffectHpFlag || health().rottenEffectHpFlag);
    EXPECT_EQ(health().rockEffectHp + health().spikeEffectHp + health().rottenEffectHp, 0);
    EXPECT_EQ(energy().rockEffectMp, 0);
}

// ---------------------------------------------------------------- sound

class Sounds : public RunFixture {
protected:
    void SetUp() override { launch(); }
    AudioManager& audio() { return game.find<AudioManager>("AudioManager"); }
    // Each call returns only the sounds played since the previous one. A bare call with its result
    // unused therefore discards what came before, such as sounds from the launch.
    std::vector<std::string> played() {
        auto d = game.dumpJson();
        return soundsSince(d);
    }
};

TEST_F(Sounds, EveryNameReachesItsSourceAndOthersPlayNothing) {
    played();
    struct Case {
        const char* name;
        const char* source;
    } table[] = {{"dash", "dashSound"},         {"parachute", "parachuteSound"}, {"insdrop", "insdropSound"},
                 {"drop", "dropSound"},         {"grounded", "groundedSound"},   {"damage", "damageSound"},
                 {"rockhit", "rockHitSound"},   {"magicpoof", "magicpoofSound"}, {"powerup", "powerupSound"},
                 {"powerupend", "powerupendSound"}, {"candy", "candySound"},     {"taffy", "taffySound"},
                 {"medicine", "medicineSound"}, {"coin", "coinSound"},           {"btn", "btnSound"},
                 {"hat", "hatSound"},           {"mask", "maskSound"},           {"reward", "rewardSound"},
                 {"death", "deathSound"}};
    for (const auto& c : table) {
        audio().playSound(c.name);
        // Comparing the whole list also catches a second sound played along with the right one.
        EXPECT_EQ(played(), (std::vector<std::string>{c.source})) << c.name;
    }
    // Names must match exactly, including case and trailing space. Footsteps have their own play
    // and stop methods, so "footstep" is no name here either.
    for (const char* bad : {"Jump", "COIN", "jump ", "", "footstep"}) {
        audio().playSound(bad);
        EXPECT_TRUE(played().empty()) << '"' << bad << '"';
    }
}

TEST_F(Sounds, VariantsAreDrawnAtRandomAndDeathCutsTheDamageSound) {
    played();
    std::set<std::string> jumps, runs, losts;
    // Sixty draws make a missed variant practically impossible: with three equally likely ones the
    // chance is below one in a billion.
    for (int i = 0; i < 60; ++i) {
        audio().playSound("jump");
        audio().playSound("run");
        audio().playSound("lost");
    }
    for (auto& n : played()) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The sets
        // drop repeats, which leaves their sizes as the number of different variants heard.
        if (n.rfind("jumpSound", 0) == 0) jumps.insert(n);
        if (n.rfind("runSound", 0) == 0) runs.insert(n);
        if (n.rfind("lostSound", 0) == 0) losts.insert(n);
    }
    EXPECT_EQ(jumps.size(), 3u);
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_EQ(losts.size(), 2u);

    audio().playSound("damage");
    EXPECT_TRUE(audio().damageSound->isPlaying());
    audio().playSound("death");
    EXPECT_FALSE(audio().damageSound->isPlaying());
    EXPECT_TRUE(audio().deathSound->isPlaying());
}

TEST_F(Sounds, SoundOffSilencesEffectsButStillStopsFootsteps) {
    // The loop is started before muting, so that there is something left to stop afterwards.
    audio().playFootstepSound();
    EXPECT_TRUE(audio().footstepSound->isPlaying());
    audio().muteSound();
    // Discards the footstep start, so the empty list expected at the end covers only what was
    // asked for while muted.
    played();
    audio().playSound("coin");
    audio().playBtnClick();
    // Stopping has to work while sound is off, or a loop begun earlier would never end. Starting,
    // tried next, is refused.
    audio().stopFootstepSound();
    EXPECT_FALSE(audio().footstepSound->isPlaying());
    audio().playFootstepSound();
    EXPECT_FALSE(audio().footstepSound->isPlaying());
    EXPECT_TRUE(played().empty());
}

TEST_F(Sounds, MusicOffChangesTheTrackWithoutPlayingAndSettingsSurviveARelaunch) {
    EXPECT_TRUE(audio().worldMusic->isPlaying()) << "world 0's music starts 0.1 s after launch";
    // The call is a toggle: this one turns the music off, and the next one turns it on again.
    audio().muteWorldMusic();
    EXPECT_FALSE(audio().worldMusic->isPlaying());
    // The new track is remembered while the music is off, so switching it on resumes with world 2
    // and not with the track that was cut.
    audio().playWorldMusic(2);
    EXPECT_EQ(audio().worldMusic->clip, "world2");
    EXPECT_FALSE(audio().worldMusic->isPlaying());
    audio().muteWorldMusic();
    EXPECT_TRUE(audio().worldMusic->isPlaying());
    EXPECT_EQ(audio().worldMusic->clip, "world2");

    audio().muteWorldMusic();
    audio().muteSound();
    // Both settings are off at this point, so after the relaunch they can be false only if they
    // were saved. audio() looks the manager up on each call, so no reference from before the
    // relaunch is used.
    game.relaunch();
    launch();
    EXPECT_FALSE(audio().worldMusicFlag);
    EXPECT_FALSE(audio().soundFlag);
    EXPECT_FALSE(audio().worldMusic->isPlaying());
    // Flags are stored as the text that saved::flagText writes.
    EXPECT_EQ(game.prefs().getString("soundFlagKey", ""), "False");
}

TEST_F(Sounds, FootstepsLoopWhileRunningOnTheGround) {
    // The way into a run leads through the shop screen. A failed click ends the test here, since
    // the checks below mean nothing outside a run.
    ASSERT_TRUE(game.click("MainMenu.runButton"));
    ASSERT_TRUE(game.click("ShopRunManager.runBtn"));
    game.seconds(1.0);
    EXPECT_TRUE(audio().footstepSound->isPlaying());
    game.tap("Escape");
    game.frames(2);
    EXPECT_FALSE(audio().footstepSound->isPlaying()) << "paused: not running";
}

// ---------------------------------------------------------------- camera

class CameraFollow : public RunFixture {};

TEST_F(CameraFollow, FollowsStepsDampsHeightAndFreezesAtDeath) {
    launch();
    SceneObject& cam = game.object("MainCamera");
    auto& follow = game.find<MainCamera>("MainCamera");
    SceneObject& p = player().object();
    const Vec3 c0 = cam.position();
    game.frames(5);
    EXPECT_EQ(cam.position(), c0) << "a character standing still moves nothing";

    // Without gravity the character stays at the height it is put at, which keeps the expected
    // camera height exact.
    player().body()->setGravityScale(0);
    p.setPosition({p.position().x + 2, 5, 0});
    game.frames(1);
    // Sideways the camera takes the whole step of 2. In height it takes a tenth of the character's
    // position, so 5 becomes 0.5 above its base height.
    EXPECT_NEAR(cam.position().x, c0.x + 2, 1e-4);
    EXPECT_NEAR(cam.position().y, follow.camPos.y + 0.5f, 1e-4);

    player().spikeDeath = true;
    p.setPosition({p.position().x + 3, 5, 0});
    game.frames(2);
    EXPECT_NEAR(cam.position().x, c0.x + 2, 1e-4) << "frozen while dead";
    player().spikeDeath = false;
    game.frames(1);
    // The step is measured from the last position followed, which stays as it was during the
    // death: 2 before it and 3 during it give 5.
    EXPECT_NEAR(cam.position().x, c0.x + 5, 1e-4) << "the whole displacement since the death at once";
}

TEST_F(CameraFollow, AboveTheCeilingItFollowsEveryStep) {
    launch();
    SceneObject& cam = game.object("MainCamera");
    auto& follow = game.find<MainCamera>("MainCamera");
    SceneObject& p = player().object();
    player().body()->setGravityScale(0);
    const float ceiling = follow.maxCameraTransform->position().y;
    // The first move only gets the character over the ceiling and fixes a starting height. The
    // second, from 1 to 2 above it, must raise the camera by the full 1, where damping would give
    // 0.1.
    p.setPosition({p.position().x, ceiling + 1, 0});
    game.frames(1);
    const float y1 = cam.position().y;
    p.setPosition({p.position().x, ceiling + 2, 0});
    game.frames(1);
    EXPECT_NEAR(cam.position().y, y1 + 1, 1e-4);
    // Below the ceiling the height again depends only on where the character is, so nothing gained
    // above it carries over.
    p.setPosition({p.position().x, ceiling - 1, 0});
    game.frames(1);
    EXPECT_NEAR(cam.position().y, follow.camPos.y + (ceiling - 1) / 10, 1e-4) << "back below: damped at once";
}

TEST_F(CameraFollow, ImmuneFloorStaysUnderTheCamera) {
    startRun();
    // Two seconds of running move the camera along, so a floor left at its starting place would
    // fail the check.
    game.seconds(2);
    EXPECT_NEAR(player().immuneFloor->position().x, game.object("MainCamera").position().x, 1e-4);
}

}  // namespace
}  // namespace lm
