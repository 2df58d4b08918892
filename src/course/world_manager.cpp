/*
 * Holds the per-world tables and pushes the chosen world's entries into the generators, water,
 * weather, music and scenery. sceneStart loads the saved world number and unlocks but applies no
 * looks; changeWorld does that, saves the choice and starts a white flash that update fades out.
 * UnlockWorlds compares banked candy with the amounts needed, saves new unlocks and refreshes the
 * selector. World numbers run from 0 to kWorlds - 1 and index every per-world table.
 */
#include "course/world_manager.h"

#include <charconv>
#include <string>

#include "core/game_manager.h"
#include "core/saved_keys.h"
#include "course/candy_generator.h"
#include "course/object_pooler.h"
#include "course/platform_generator.h"
#include "course/rain_snow_controller.h"
#include "course/rock_generator.h"
#include "course/rotten_candy_generator.h"
#include "course/spike_generator.h"
#include "course/water_controller.h"
#include "platform/camera.h"
#include "platform/prefs_store.h"
#include "platform/renderer.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/cloth_shop_menu.h"
#include "progression/score_manager.h"
#include "screens/audio_manager.h"

namespace lm {

namespace {

// Taken off once per update whatever the frame time, so a flash starting at 1 lasts about 50
// updates.
constexpr float kFlashStep = 0.02f;

// Accepts null and leaves an object alone when its own shown state already matches.
void setShown(SceneObject* o, bool shown) {
    if (o && o->shownSelf() != shown) o->setShown(shown);
}

// Gives null for an index outside the list, so lists shorter than kWorlds are allowed; setShown
// and setText both skip null.
SceneObject* entry(const std::vector<SceneObject*>& list, int i) {
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : nullptr;
}

// Numbers in their shortest general form: 120, 12.5.
void appendNumber(std::string& out, float v) {
    char buf[32];
    // to_chars writes no terminating zero, so the text is appended up to res.ptr. The shortest
    // form of a float fits well within 32 characters.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void setText(SceneObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->get<UiText>()) t->setText(text);
}

// A world with no saved flag counts as locked.
bool unlockSaved(const PrefsStore& store, int w) {
    return saved::getFlag(store, saved::composite(keys::worldFlagsPrefix, w), false);
}

}  // namespace

// Without a store the game falls back to world 0.
int WorldManager::savedWorld(const PrefsStore* store) { return store ? saved::getWorldNumber(*store, kWorlds) : 0; }

void WorldManager::sceneStart() {
    Scene& s = scene();
    gameManager_ = s.require("GameManager").get<GameManager>();
    generators_ = {s.require("floorPlatformGenerator").get<PlatformGenerator>(),
                   s.require("firstPlatformGenerator").get<PlatformGenerator>(),
                   s.require("secondPlatformGenerator").get<PlatformGenerator>()};
    candyGenerator_ = s.require("CandyGenerator").get<CandyGenerator>();
    rockGenerator_ = s.require("RockGenerator").get<RockGenerator>();
    spikeGenerator_ = s.require("SpikeGenerator").get<SpikeGenerator>();
    waterController_ = s.require("WaterController").get<WaterController>();
    scoreManager_ = s.require("ScoreManager").get<ScoreManager>();
    rainSnowController_ = s.require("RainSnowController").get<RainSnowController>();
    audioManager_ = s.require("AudioManager").get<AudioManager>();
    clothShopMenu_ = s.require("ClothShopMenu").get<ClothShopMenu>();
    rottenCandyGenerator_ = s.require("RottenCandyGenerator").get<RottenCandyGenerator>();
    flashImage_ = flashScreen ? flashScreen->get<UiImage>() : nullptr;

    const PrefsStore* store = s.service<PrefsStore>();
    // Starts at 1 because world 0 needs no saved flag: it is opened below even when there is no
    // store, while the others then stay locked.
    for (int w = 1; w < kWorlds; ++w) worldFlags[size_t(w)] = store && unlockSaved(*store, w);
    worldFlags[0] = true;
    flashScreenAvg = 0;
    // Only the number is set here; pools, speeds and sprites keep their present values until
    // changeWorld is called.
    worldNumber = savedWorld(store);
}

void WorldManager::changeWorld(int w) {
    // An out-of-range world is ignored before anything changes, so the current world stays whole
    // and the table lookups below stay in bounds.
    if (w < 0 || w >= kWorlds) return;
    const size_t i = size_t(w);
    // 1. The world in play, kept at once; its own art made ready to draw, the previous world's
    // let go.
    worldNumber = w;
    // Full strength; update shows the flash screen and fades it from here.
    flashScreenAvg = 1;
    if (Renderer* renderer = scene().service<Renderer>()) renderer->applyWorld(w);
    if (PrefsStore* store = scene().service<PrefsStore>()) {
        store->setInt(keys::worldNumber, w);
        store->flush();
    }
    // 2, 3. The lane pattern's length and the music.
    gameManager_->platformFlagNumbersCount = platformFlagNumbersCount[i];
    audioManager_->playWorldMusic(w);
    // 4. The starting platform's look.
    for (SceneObject* o : starterPlatsSprites)
        if (o && o->shownSelf()) o->hide();
    // The loop above hid every look first, so at most this one is left showing, whichever world
    // was in play before.
    setShown(entry(starterPlatsSprites, w), true);
    // 5. Spacing of all three lanes first, then each lane's pools and their widths.
    for (auto* g : generators_) {
        g->distanceBetweenPlat = distanceBetweenPlats[i];
        g->maxXdist = maxXdists[i];
    }
    for (auto* g : generators_) {
        // The pools must be replaced before updatePlatsWidth is called, or the widths would be
        // worked out with the previous world's platforms still in place. The order is by platform
        // length, one to five.
        g->platformObjectPooleds = {onePlatPool[i], twoPlatPool[i], threePlatPool[i], fourPlatPool[i], fivePlatPool[i]};
        g->updatePlatsWidth();
    }
    // 6. Candy and hazards.
    candyGenerator_->candyPool = candyPoolers[i];
    rottenCandyGenerator_->rottenPool = rottenPoolers[i];
    rockGenerator_->rockCheckTimeSec = rockCheckTimeSecs[i];
    // Both values are needed: the first bounds the next wait to be drawn, and this one is what
    // RockGenerator::resetOnRun puts back. A wait already running keeps its length.
    rockGenerator_->rockCheckTimeStart = rockCheckTimeSecs[i];
    rockGenerator_->rockPools[0] = rockHpPoolers[i];
    // launchRocks picks index 0 or 1 at random, so both places must be switched together or rocks
    // of two worlds would mix.
    rockGenerator_->rockPools[1] = rockMpPoolers[i];
    spikeGenerator_->spikePool = spikePoolers[i];
    // 7. The water.
    for (SceneObject* o : waterSprites)
        if (o && o->shownSelf()) o->hide();
    setShown(entry(waterSprites, w), true);
    waterController_->waterSpeed = waterSpeeds[i];
    // Used when the next delay is drawn; a delay already running keeps its length. The speed above
    // is read at each update, so it also affects a rise in progress.
    waterController_->waterTimeSec = waterTimeSecs[i];
    // 8. The weather.
    rainSnowController_->setWeather(rainEffect[i], snowEffect[i]);
    // 9. The backdrop, and the sky above it.
    if (objBGSprite) objBGSprite->sprite = BGSprites[i];
    if (skyCamera) skyCamera->background = skyColors[i];
    // 10. The scenery layers.
    applyLayers(w);
}

void WorldManager::applyLayers(int w) {
    // The caller has checked the range; this index is used in the tables unchecked.
    const size_t i = size_t(w);
    const std::array<std::pair<std::vector<SpriteRenderer*>*, SpriteId>, 6> layers = {{
        {&objOneSprites, oneSprites[i]},
        {&objTwoSprites, twoSprites[i]},
        {&objThreeSprites, threeSprites[i]},
        {&objFourSprites, fourSprites[i]},
        {&objFiveSprites, fiveSprites[i]},
        {&objSixSprites, sixSprites[i]},
    }};
    // The first layer's length sets the number of passes, and the size test lets other layers be
    // shorter. With 3 renderers in the first layer and 2 in the second, the third pass skips the
    // second layer. Null entries are skipped too.
    for (size_t r = 0; r < objOneSprites.size(); ++r)
        for (const auto& [renderers, sprite] : layers)
            if (r < renderers->size() && (*renderers)[r]) (*renderers)[r]->sprite = sprite;
}

void WorldManager::UnlockWorlds() {
    PrefsStore* store = scene().service<PrefsStore>();
    const auto& points = scoreManager_->candyPoints;
    // 1. A world opens on the candy banked in the world before it; once open it stays open.
    for (int w = 1; w < kWorlds; ++w) {
        const size_t i = size_t(w);
        // The candy compared is that of the previous world: world 2 opens when points[1] reaches
        // candyPNeeded[2], and an equal amount is enough. The flag test keeps an open world from
        // being saved again on each call.
        if (points[i - 1] >= candyPNeeded[i] && !worldFlags[i]) {
            worldFlags[i] = true;
            if (store) {
                saved::setFlag(*store, saved::composite(keys::worldFlagsPrefix, w), true);
                // Written out at once, so an unlock does not depend on a later save.
                store->flush();
            }
        }
        // The selector follows the unlocks themselves, so a world opened earlier (its candy
        // needed since raised, say) still shows its run button rather than a padlock.
        setShown(entry(worldBtns, w), worldFlags[i]);
        // The exact opposite of the run button, so one world does not show both.
        setShown(entry(lockBtns, w), !worldFlags[i]);
    }
    // 2. The progress towards each locked world, once the world before it is open.
    std::string progress;
    // Stops one short of the end because each step writes about world w + 1, and the last world
    // has none after it.
    for (int w = 0; w + 1 < kWorlds; ++w) {
        if (!worldFlags[size_t(w)]) continue;
        SceneObject* lock = entry(lockBtns, w + 1);
        // The progress text is child 2, so the lock needs at least three children.
        if (lock && lock->childCount() > 2) {
            progress.clear();
            // With 120 candy banked and 500 needed, the text reads "120 / 500".
            appendNumber(progress, points[size_t(w)]);
            progress += " / ";
            appendNumber(progress, candyPNeeded[size_t(w) + 1]);
            setText(lock->child(2), progress);
        }
        setShown(entry(worldTexts, w + 1), true);
    }
    // 3. The candy banked in every world.
    for (int w = 0; w < kWorlds; ++w) {
        // The same string is reused, so it must be emptied before each number.
        progress.clear();
        appendNumber(progress, points[size_t(w)]);
        setText(entry(candyText, w), progress);
    }
    // 4. Clothing that comes with the worlds.
    clothShopMenu_->UnlockWorldsClothes();
}

void WorldManager::update(float) {
    // Above one step the screen is shown and dimmed: 0.5 becomes 0.48. At one step or less it is
    // set to exactly 0 and hidden, after which neither branch runs until changeWorld sets it to 1
    // again.
    if (flashScreenAvg > kFlashStep) {
        setShown(flashScreen, true);
        flashScreenAvg -= kFlashStep;
        // The remaining strength is used as the opacity of plain white.
        if (flashImage_) flashImage_->color = {1, 1, 1, flashScreenAvg};
    } else if (flashScreenAvg > 0) {
        flashScreenAvg = 0;
        setShown(flashScreen, false);
    }
}

void WorldManager::fields(Fields& f) {
    // The per-world number tables and weather settings carry the Data mark; scene references,
    // pools and the state that changes in play do not.
    f("worldNumber", worldNumber);
    f("worldFlags", worldFlags);
    f("candyPNeeded", candyPNeeded, Data);
    f("worldBtns", worldBtns);
    f("lockBtns", lockBtns);
    f("worldTexts", worldTexts);
    f("candyText", candyText);
    f("platformFlagNumbersCount", platformFlagNumbersCount, Data);
    f("distanceBetweenPlats", distanceBetweenPlats, Data);
    f("maxXdists", maxXdists, Data);
    f("onePlatPool", onePlatPool);
    f("twoPlatPool", twoPlatPool);
    f("threePlatPool", threePlatPool);
    f("fourPlatPool", fourPlatPool);
    f("fivePlatPool", fivePlatPool);
    f("starterPlatsSprites", starterPlatsSprites);
    f("candyPoolers", candyPoolers);
    f("rottenPoolers", rottenPoolers);
    f("spikePoolers", spikePoolers);
    f("rockCheckTimeSecs", rockCheckTimeSecs, Data);
    f("rockHpPoolers", rockHpPoolers);
    f("rockMpPoolers", rockMpPoolers);
    f("waterSprites", waterSprites);
    f("waterSpeeds", waterSpeeds, Data);
    f("waterTimeSecs", waterTimeSecs, Data);
    f("rainEffect", rainEffect, Data);
    f("snowEffect", snowEffect, Data);
    f("objBGSprite", objBGSprite);
    f("objOneSprites", objOneSprites);
    f("objTwoSprites", objTwoSprites);
    f("objThreeSprites", objThreeSprites);
    f("objFourSprites", objFourSprites);
    f("objFiveSprites", objFiveSprites);
    f("objSixSprites", objSixSprites);
    f("flashScreen", flashScreen);
    f("flashScreenAvg", flashScreenAvg);
}

}  // namespace lm
