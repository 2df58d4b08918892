/*
 * Keeps three slot missions and one daily mission drawn from a fixed catalogue, counts play
 * towards them and pays coins on collection. A record carries two separate tracks, slot (Ms) and
 * daily (Ds): active while counting, in use while placed, done once collected or skipped. Play
 * reports raise the progress, and reaching the target clears the active flag. The per-frame
 * refresh turns progress into bar fills, which decide what can be collected. Collecting or
 * skipping draws a replacement and saves it with the payment. The records must be built and loaded
 * before the other methods run.
 */
#include "progression/mission_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ads/ads_manager.h"
#include "core/game_manager.h"
#include "core/player_controller.h"
#include "core/saved_keys.h"
#include "platform/clock.h"
#include "platform/prefs_store.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/day_rollover_wait.h"
#include "progression/score_manager.h"
#include "screens/audio_manager.h"
#include "screens/main_menu.h"
#include "screens/screen_kit.h"

namespace lm {

namespace {

// slotTarget is the goal of the slot track before any growth; the daily goal is derived from it.
// oneRun marks a mission whose progress resetOnRun sets back to 0 while it is still counting.
struct CatalogueEntry {
    // The word is joined to a prefix to form the mission's saved keys, so changing it cuts the
    // mission off from what was saved under the old one.
    const char* name;
    const char* desc;
    float slotTarget;
    bool oneRun;
};

// The catalogue in its fixed order: identifiers are saved and reported as these places.
constexpr CatalogueEntry kCatalogue[MissionManager::kMissions] = {
    {"spendcoins", "Spend {0} Coins", 500, false},
    {"collectcandy", "Collect {0} Candy", 50, false},
    {"collectcoins", "Collect {0} Coins", 200, false},
    {"collectmedicine", "Collect {0} Cupcakes", 10, false},
    {"collecthpmedicine", "Collect {0} Health Cupcakes", 5, false},
    {"collectmpmedicine", "Collect {0} Energy Cupcakes", 5, false},
    {"collectpowerup", "Collect {0} Powerup", 10, false},
    {"collecttaffy", "Collect {0} Taffy", 10, false},
    {"jumptimes", "Jump {0} Times", 200, false},
    {"doublejumptimes", "Double Jump {0} Times", 100, false},
    {"droptimes", "Drop {0} Times", 50, false},
    {"insdroptimes", "Instant Drop {0} Times", 100, false},
    {"dashtimes", "Dash {0} Times", 10, false},
    {"parachutetimes", "Use Parachute {0} Times", 50, false},
    {"dodgewater", "Dodge Water {0} Times", 10, false},
    {"dodgerock", "Dodge Rocks {0} Times", 20, false},
    {"dodgespike", "Jump Over {0} Spikes", 20, false},
    {"runmeters", "Run {0} Meters", 500, false},
    {"collectmagnet", "Collect {0} Magnets Powerup", 2, false},
    {"collectshield", "Collect {0} Shields Powerup", 2, false},
    {"collectghost", "Collect {0} Ghosts Powerup", 2, false},
    {"collectDoublecoin", "Collect {0} Double Coins Powerup", 2, false},
    {"collectnomana", "Collect {0} Energy Powerup", 2, false},
    {"collectsweetcandy", "Collect {0} Sweet Candy Powerup", 2, false},
    {"withoutdash", "Run {0} Meters Without Dash", 200, true},
    {"withoutinstantdrop", "Run {0} Meters Without Instant Drop", 100, true},
    {"withoutmedhp", "Run {0} Meters Without Collecting Health Cupcake", 200, true},
    {"withoutmedmp", "Run {0} Meters Without Collecting Energy Cupcake", 200, true},
    {"withoutpowerup", "Run {0} Meters Without Collecting Powerup", 200, true},
    {"withoutdie", "Run {0} Meters Without Dying", 200, true},
    {"collectcandyonerun", "Collect {0} Candy In Single Run", 15, true},
    {"collectcoinsonerun", "Collect {0} Coins In Single Run", 50, true},
    {"collectmedicineonerun", "Collect {0} Cupcakes In Single Run", 8, true},
    {"collecthpmedicineonerun", "Collect {0} Health Cupcakes In Single Run", 4, true},
    {"collectmpmedicineonerun", "Collect {0} Energy Cupcakes In Single Run", 4, true},
    {"collectpoweruponerun", "Collect {0} Powerup In a Single Run", 4, true},
    {"collecttaffyonerun", "Collect {0} Taffy In a Single Run", 4, true},
    {"jumptimesonerun", "Jump {0} Times In a Single Run", 50, true},
    {"doublejumptimesonerun", "Double Jump {0} Times In a Single Run", 25, true},
    {"droptimesonerun", "Drop {0} Times In a Single Run", 15, true},
    {"insdroptimesonerun", "Instant Drop {0} Times In a Single Run", 25, true},
    {"dashtimesonerun", "Dash {0} Times In a Single Run", 3, true},
    {"parachutetimesonerun", "Use Parachute {0} Times In a Single Run", 15, true},
    {"dodgewateronerun", "Dodge Water {0} Times In a Single Run", 4, true},
    {"dodgerockonerun", "Dodge Rocks {0} Times In a Single Run", 10, true},
    {"dodgespikeonerun", "Jump Over {0} Spikes In a Single Run", 10, true},
    {"runmetersonerun", "Run {0} Meters In a Single Run", 200, true},
    {"withoutdoublejump", "Run {0} Meters Without Double Jump", 100, true},
    {"withoutmed", "Run {0} Meters Without Collecting Cupcakes", 200, true},
    {"dodgerotten", "Dodge Rotten Candy {0} Times", 20, false},
    {"dodgerottenonerun", "Dodge Rotten Candy {0} Times In a Single Run", 5, true},
};

// The distance-without missions and the flag that each one watches.
struct Without {
    // A place in kCatalogue, used directly as an index into missions.
    int number;
    // A pointer to member, so one loop can read the right flag for each row; true means the run
    // has so far kept the condition.
    bool MissionManager::*flag;
};
// The numbers follow the order of kCatalogue: 24 is "withoutdash" and 29 "withoutdie", while 47
// and 48, "withoutdoublejump" and "withoutmed", stand further down. Moving entries in the
// catalogue means changing these numbers too.
constexpr Without kWithout[8] = {
    {24, &MissionManager::dashNoFlag},      {25, &MissionManager::insDropNoFlag},
    {26, &MissionManager::medHpNoFlag},     {27, &MissionManager::medMpNoFlag},
    {28, &MissionManager::powerupNoFlag},   {29, &MissionManager::deadNoFlag},
    {47, &MissionManager::doubleJumpNoFlag}, {48, &MissionManager::medNoFlag},
};

// A grown target: truncated toward zero in single precision.
float truncated(float v) { return std::trunc(v); }

// A saved multiplier from a tampered store stays a sane one: targets never shrink below the
// catalogue's, and a target beyond a thousand times the catalogue's cannot be reached anyway.
float saneMultiplier(float v) { return std::isfinite(v) ? std::clamp(v, 1.0f, 1000.0f) : 1.0f; }
// Negative, infinite and not-a-number values become 0, while 12.5 stays 12.5. A not-a-number left
// in would make every later comparison with the target false.
float saneProgress(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

// A separate set of keys from the free reward's, so each feature waits for its own midnight.
constexpr DayRolloverKeys kDailyWaitKeys{keys::timeTillNextDayMission, keys::timeSavedBootMission,
                                         keys::timeSavedSystemMission};

}  // namespace

// A number outside the catalogue gives an empty word instead of a read past the table.
const char* MissionManager::keyWord(int id) { return id >= 0 && id < kMissions ? kCatalogue[id].name : ""; }

// ---------------------------------------------------------------- MissionClass

MissionClass::MissionClass(std::string name, std::string desc, float slotTarget, bool singleRun)
    : missionName(std::move(name)), descMs(std::move(desc)), oneRun(singleRun) {
    // The bases stay at the catalogue's values while the counts grow, so a multiplier loaded later
    // is applied to a fixed number.
    countMs = baseMs = slotTarget;
    // The daily goal is one and a half times the slot goal without its fraction: 200 becomes 300,
    // and 5 becomes 7.5 and then 7.
    countDs = baseDs = truncated(slotTarget * 1.5f);
}

// Writes the description with the target in place of "{0}" into the caller's buffer, cut to fit
// and closed with a zero, and returns the length without that zero. No string is built, so the
// banner can use it during play.
size_t MissionClass::describeInto(float target, char* out, size_t size) const {
    if (size == 0) return 0;
    const size_t at = descMs.find("{0}");
    char number[32];
    // The fraction is cut before printing because "%.0f" rounds: 7.6 would otherwise read 8 while
    // the goal is 7.
    const int n = std::snprintf(number, sizeof number, "%.0f", double(truncated(target)));
    size_t len = 0;
    auto put = [&](const char* s, size_t k) {
        // One byte is held back for the closing zero. As len stays at or below size - 1, the
        // unsigned subtraction cannot wrap.
        k = std::min(k, size - 1 - len);
        std::memcpy(out + len, s, k);
        len += k;
    };
    if (at == std::string::npos) {
        // A description without the placeholder is taken as it stands, and the target does not
        // appear.
        put(descMs.data(), descMs.size());
    } else {
        put(descMs.data(), at);
        put(number, n > 0 ? size_t(n) : 0);
        // The 3 is the length of "{0}". "Run {0} Meters" with 500 is put together from "Run ",
        // "500" and " Meters".
        put(descMs.data() + at + 3, descMs.size() - at - 3);
    }
    out[len] = '\0';
    return len;
}

std::string MissionClass::describe(float target) const {
    char buf[160];
    const size_t n = describeInto(target, buf, sizeof buf);
    return std::string(buf, n);
}

// ---------------------------------------------------------------- start

void MissionManager::wake() {
    // record drops old entries once the list reaches kKeptReports, so its appends stay within the
    // room made here.
    reports.reserve(kKeptReports);
    missions.reserve(kMissions);
    // Room for the longest banner text, so showing it never reaches the heap.
    bannerText_.reserve(160);
}

void MissionManager::sceneStart() {
    Scene& s = scene();
    playerController = s.require("PlayerController").get<PlayerController>();
    mainMenu = s.require("MainMenu").get<MainMenu>();
    scoreManager = s.require("ScoreManager").get<ScoreManager>();
    audioManager = s.require("AudioManager").get<AudioManager>();
    gameManager = s.require("GameManager").get<GameManager>();
    adsManager = s.require("AdsManager").get<AdsManager>();
    if (missionUItext) {
        // The banner's text keeps room for the longest description.
        missionUItext->setText(std::string(159, ' '));
        missionUItext->setText("");
    }

    for (UiText* t : skipCostTexts)
        if (t) t->setText(std::to_string(skipCost));

    // Comes before resetOnRun, which walks the records built here. Building also draws or loads
    // the missions in the places.
    setupMissions();
    // Run after loading, so single-run missions that are still counting start from 0 whatever the
    // store held, and the "without" flags start out true.
    resetOnRun();

    if (const PrefsStore* store = s.service<PrefsStore>()) {
        DayRolloverWait(timeTillNextDayMission, timeSavedBootMission, timeSavedSystemMission, kDailyWaitKeys)
            .load(*store);
        // A missing key reads as true: on a first start the daily mission is open.
        dailyMissionFlag = saved::getFlag(*store, keys::dailyMissionFlag, true);
    }
    if (!dailyMissionFlag) {
        ScreenKit::setShown(comeTomorrow, true);
        ScreenKit::setShown(dailySkipBtn, false);
        ScreenKit::setShown(getDailyMissionBtn, false);
        // The cover goes up first. If midnight has passed since the daily mission was collected,
        // this call takes the cover down again and draws a new mission.
        missionIfNextDay();
    } else {
        ScreenKit::setShown(comeTomorrow, false);
    }
}

void MissionManager::setupMissions() {
    // Cleared so that a second start does not append the catalogue again; numbers elsewhere index
    // this list and rely on its order.
    missions.clear();
    for (const CatalogueEntry& e : kCatalogue) missions.emplace_back(e.name, e.desc, e.slotTarget, e.oneRun);
    // Icons go by catalogue place. The shorter list ends the loop, so missions beyond the icons
    // keep the icon they were built with.
    for (size_t i = 0; i < missions.size() && i < iconMS.size(); ++i) missions[i].iconMS = iconMS[i];
    LoadAllMissions();
}

// ---------------------------------------------------------------- saving and loading

void MissionManager::loadMission(const PrefsStore& store, MissionClass& m) {
    auto key = [&](const char* prefix) { return saved::composite(prefix, m.missionName); };
    // Tells whether the key was there. A missing key leaves the record's own value alone, so a
    // mission added to the catalogue later starts from its defaults.
    auto readFloat = [&](const char* prefix, float& into) {
        const std::string k = key(prefix);
        if (!store.hasKey(k)) return false;
        into = store.getFloat(k, into);
        return true;
    };
    auto readFlag = [&](const char* prefix, bool& into) {
        const std::string k = key(prefix);
        if (store.hasKey(k)) into = saved::getFlag(store, k, into);
    };
    if (readFloat(keys::countMsMultiPrefix, m.countMsMulti)) {
        m.countMsMulti = saneMultiplier(m.countMsMulti);
        // The target itself is not saved, only its multiplier: a base of 200 with 1.5 gives 300.
        m.countMs = truncated(m.baseMs * m.countMsMulti);
    }
    if (readFloat(keys::countDsMultiPrefix, m.countDsMulti)) {
        m.countDsMulti = saneMultiplier(m.countDsMulti);
        m.countDs = truncated(m.baseDs * m.countDsMulti);
    }
    if (readFloat(keys::didMsPrefix, m.didMs)) m.didMs = saneProgress(m.didMs);
    if (readFloat(keys::didDsPrefix, m.didDs)) m.didDs = saneProgress(m.didDs);
    readFlag(keys::activeMsPrefix, m.activeMs);
    readFlag(keys::activeDsPrefix, m.activeDs);
    readFlag(keys::doneMsPrefix, m.doneMs);
    readFlag(keys::doneDsPrefix, m.doneDs);
    readFlag(keys::useMsPrefix, m.useMs);
    readFlag(keys::useDsPrefix, m.useDs);
}

void MissionManager::LoadAllMissions() {
    const PrefsStore* store = scene().service<PrefsStore>();
    // A missing key reads as kNone, and so does a missing store. That is how a first start is told
    // apart below.
    missionOne = store ? store->getInt(keys::missionOne, kNone) : kNone;
    missionTwo = store ? store->getInt(keys::missionTwo, kNone) : kNone;
    missionThree = store ? store->getInt(keys::missionThree, kNone) : kNone;
    missionDaily = store ? store->getInt(keys::missionDaily, kNone) : kNone;
    if (missionOne == kNone) {
        // First start: four draws, each kept before the next.
        missionOne = missionTwo = missionThree = missionDaily = kNone;
        // The draw turns down missions already held in the three slots, so without storing each
        // result first, two slots could end up with the same one. The fourth uses the same draw,
        // which keeps the daily mission apart from the slots.
        randomMission();
        missionOne = selectedMission;
        randomMission();
        missionTwo = selectedMission;
        randomMission();
        missionThree = selectedMission;
        randomMission();
        missionDaily = selectedMission;
    } else {
        // store cannot be null here: without one, missionOne would have been kNone and the other
        // branch taken.
        for (MissionClass& m : missions) loadMission(*store, m);
        // A place holding something that is not a mission (a damaged or tampered store) gets a
        // fresh draw; the places that are fine keep theirs.
        for (int slot = 1; slot <= 3; ++slot) {
            if (valid(slotMission(slot))) continue;
            slotMission(slot) = kNone;
            randomMission();
            slotMission(slot) = selectedMission;
            // Zero progress is what makes the loop further down switch the mission on.
            missions[size_t(selectedMission)].didMs = 0;
        }
        if (!valid(missionDaily)) {
            missionDaily = kNone;
            randomMission();
            missionDaily = selectedMission;
            missions[size_t(selectedMission)].didDs = 0;
        }
    }
    for (int slot = 1; slot <= 3; ++slot) {
        showSlot(slot);
        MissionClass& m = missions[size_t(slotMission(slot))];
        // No progress means newly drawn or not yet begun, so counting starts. A mission with
        // progress keeps its loaded flags; otherwise one that was finished but not yet collected
        // would start counting again.
        if (m.didMs == 0) m.activeMs = m.useMs = true;
    }
    showDaily();
    // A daily mission collected today (its progress is back to 0) waits under its cover for the
    // next day's draw: it starts counting again only while the daily mission is open.
    MissionClass& d = missions[size_t(missionDaily)];
    // Read from the store, not from dailyMissionFlag: sceneStart loads that field only after the
    // missions are set up.
    const bool dailyOpen = !store || saved::getFlag(*store, keys::dailyMissionFlag, true);
    if (d.didDs == 0 && dailyOpen) d.activeDs = d.useDs = true;
    // Writes fresh draws and corrected values back at once, so the next start finds the same
    // missions.
    SaveAllMissions();
}

// Writes the four places and ten values per mission, then flushes once. Balances, wait anchors and
// flags that callers put into the store beforehand are committed by that same flush.
void MissionManager::SaveAllMissions() {
    PrefsStore* store = scene().service<PrefsStore>();
    if (!store) return;
    store->setInt(keys::missionOne, missionOne);
    store->setInt(keys::missionTwo, missionTwo);
    store->setInt(keys::missionThree, missionThree);
    store->setInt(keys::missionDaily, missionDaily);
    for (const MissionClass& m : missions) {
        auto key = [&](const char* prefix) { return saved::composite(prefix, m.missionName); };
        store->setFloat(key(keys::countMsMultiPrefix), m.countMsMulti);
        store->setFloat(key(keys::countDsMultiPrefix), m.countDsMulti);
        store->setFloat(key(keys::didMsPrefix), m.didMs);
        store->setFloat(key(keys::didDsPrefix), m.didDs);
        saved::setFlag(*store, key(keys::activeMsPrefix), m.activeMs);
        saved::setFlag(*store, key(keys::activeDsPrefix), m.activeDs);
        saved::setFlag(*store, key(keys::doneMsPrefix), m.doneMs);
        saved::setFlag(*store, key(keys::doneDsPrefix), m.doneDs);
        saved::setFlag(*store, key(keys::useMsPrefix), m.useMs);
        saved::setFlag(*store, key(keys::useDsPrefix), m.useDs);
    }
    store->flush();
}

// ---------------------------------------------------------------- draws

void MissionManager::randomMission() { draw(true); }
void MissionManager::randomDailyMission() { draw(false); }

// Numbers the free missions from 0, rolls one of the numbers and leaves the winner's place in
// selectedMission; putting it into a slot is up to the caller. slotTrack decides whether the slot
// flags or the daily flags say what is free.
void MissionManager::draw(bool slotTrack) {
    // Returns a reference, since the refill below clears the flag through it.
    auto done = [slotTrack](MissionClass& m) -> bool& { return slotTrack ? m.doneMs : m.doneDs; };
    auto inUse = [slotTrack](const MissionClass& m) { return slotTrack ? m.useMs : m.useDs; };
    // Turns down the mission drawn just before and, for a slot draw, those now in the three slots;
    // a daily draw turns down the current daily mission instead.
    auto rejected = [&](int id) {
        if (id == preselectedMission) return true;
        return slotTrack ? id == missionOne || id == missionTwo || id == missionThree : id == missionDaily;
    };
    for (;;) {
        // Set again on each round, so after a rejected roll it is the rejected mission that cannot
        // win the next one.
        preselectedMission = selectedMission;
        int n = 0;
        bool anyAcceptable = false;
        for (size_t i = 0; i < missions.size(); ++i) {
            MissionClass& m = missions[i];
            if (!done(m) && !inUse(m)) {
                m.number = n++;
                anyAcceptable = anyAcceptable || !rejected(int(i));
            } else {
                m.number = kNone;
            }
        }
        // An empty pool refills from the missions done since it last did. So does a pool whose
        // every mission would be turned down, which would otherwise draw for ever.
        if (n == 0 || !anyAcceptable) {
            for (MissionClass& m : missions) {
                // A refilled mission carries on the numbering: with two already numbered 0 and 1,
                // the first one refilled gets 2. Missions still in use stay out even when they are
                // done.
                if (done(m) && !inUse(m)) {
                    done(m) = false;
                    m.number = n++;
                }
            }
        }
        // selectedMission then keeps its earlier value.
        if (n == 0) return;  // every mission is in use: nothing can be drawn
        const int r = scene().random().rangeInt(0, n);
        for (size_t i = 0; i < missions.size(); ++i) {
            // The numbers are unique, so at most one mission matches; the rest lose theirs here
            // and are numbered anew by the next draw.
            if (missions[i].number == r)
                selectedMission = int(i);
            else
                missions[i].number = kNone;
        }
        if (!rejected(selectedMission)) return;
    }
}

// ---------------------------------------------------------------- the panel

int& MissionManager::slotMission(int slot) {
    // Returns a reference, so callers can assign to the place as well as read it. Whatever is not
    // 1 or 2 means the third slot, so callers have to stay within 1 to 3.
    return slot == 1 ? missionOne : slot == 2 ? missionTwo : missionThree;
}

void MissionManager::setValuesOne(float min, float max) { minOne = min, maxOne = max; }
void MissionManager::setValuesTwo(float min, float max) { minTwo = min, maxTwo = max; }
void MissionManager::setValuesThree(float min, float max) { minThree = min, maxThree = max; }
void MissionManager::setValuesDaily(float min, float max) { minDaily = min, maxDaily = max; }

// Copies the target into the slot's range as well as into its text. refreshPanel divides by that
// range, so this must be called whenever the mission in a slot or its target changes.
void MissionManager::showSlot(int slot) {
    const MissionClass& m = missions[size_t(slotMission(slot))];
    UiText* text = slot == 1 ? textOne : slot == 2 ? textTwo : textThree;
    UiImage* icon = slot == 1 ? iconOne : slot == 2 ? iconTwo : iconThree;
    if (slot == 1) setValuesOne(0, m.countMs);
    if (slot == 2) setValuesTwo(0, m.countMs);
    if (slot == 3) setValuesThree(0, m.countMs);
    if (text) text->setText(m.describe(m.countMs));
    if (icon) icon->sprite = m.iconMS;
}

void MissionManager::showDaily() {
    const MissionClass& d = missions[size_t(missionDaily)];
    // The daily range uses the daily target, so a mission has a longer bar here than in a slot:
    // 300 against 200 for a base of 200.
    setValuesDaily(0, d.countDs);
    if (textDaily) textDaily->setText(d.describe(d.countDs));
    if (iconDaily) iconDaily->sprite = d.iconMS;
}

void MissionManager::placeInSlot(int slot) {
    // Takes whatever the last draw left in selectedMission, so the draw has to come directly
    // before.
    slotMission(slot) = selectedMission;
    MissionClass& m = missions[size_t(selectedMission)];
    m.activeMs = m.useMs = true;
    showSlot(slot);
}

bool MissionManager::mainScreenShown() const { return mainMenu && mainMenu->mainUI && mainMenu->mainUI->active(); }

// A bar that is not wired reads as empty, so its slot does not count as full.
float MissionManager::fillOf(const UiImage* bar) { return bar ? bar->fillAmount() : 0; }

// Compares with the clamped value: progress of 130 towards 100 asks for 1.3, which a full bar
// already shows as 1, so it is not set again in each frame.
void MissionManager::setFill(UiImage* bar, float fill) {
    if (bar && bar->fillAmount() != clamp01(fill)) bar->setFillAmount(fill);
}

void MissionManager::update(float) {
    // The bars are refreshed before the distances, so a distance mission completed in this frame
    // fills its bar at the next refresh.
    refreshPanel();
    distanceWithout();
}

void MissionManager::refreshPanel() {
    if (missions.empty()) return;
    struct Slot {
        int mission;
        float min, max;
        float* value;
        UiImage* bar;
        SceneObject* skip;
    };
    const Slot slots[3] = {{missionOne, minOne, maxOne, &barValueOne, contentOne, oneSkipBtn},
                           {missionTwo, minTwo, maxTwo, &barValueTwo, contentTwo, twoSkipBtn},
                           {missionThree, minThree, maxThree, &barValueThree, contentThree, threeSkipBtn}};
    const bool mainShown = mainScreenShown();
    bool allFull = true;
    for (const Slot& s : slots) {
        if (!valid(s.mission)) continue;
        const MissionClass& m = missions[size_t(s.mission)];
        // While counting, the bar shows the share of the range: 50 of 200 is 0.25. An empty range
        // counts as full, which avoids a division by zero. In use but no longer active means
        // finished and waiting to be collected, so the bar is held at 1.
        if (m.activeMs) {
            *s.value = s.max > s.min ? (m.didMs - s.min) / (s.max - s.min) : 1;
            setFill(s.bar, *s.value);
        } else if (m.useMs) {
            setFill(s.bar, 1);
        }
        // Fullness is read back from the bar itself, the same test that slotsCollectable makes.
        const bool full = fillOf(s.bar) >= 1;
        allFull = allFull && full;
        // A slot that is not full keeps its skip control as it was while the main screen is
        // hidden; a full one loses it on either screen.
        if (!full && mainShown)
            ScreenKit::setShown(s.skip, true);
        else if (full)
            ScreenKit::setShown(s.skip, false);
    }
    if (valid(missionDaily)) {
        const MissionClass& d = missions[size_t(missionDaily)];
        if (d.activeDs) {
            barValueDaily = maxDaily > minDaily ? (d.didDs - minDaily) / (maxDaily - minDaily) : 1;
            // The open-day test keeps a daily mission collected today from filling its bar again,
            // since it stays in use until the next draw.
            setFill(contentDaily, barValueDaily);
        } else if (d.useDs && dailyMissionFlag) {
            setFill(contentDaily, 1);
        }
    }
    const bool dailyFull = fillOf(contentDaily) >= 1;
    if (!dailyFull && mainShown && dailyMissionFlag)
        ScreenKit::setShown(dailySkipBtn, true);
    else if (dailyFull || !dailyMissionFlag)
        ScreenKit::setShown(dailySkipBtn, false);
    // The slot missions are collected together, so one unfinished slot keeps this control hidden.
    ScreenKit::setShown(getMissionsBtn, allFull && mainShown);
    ScreenKit::setShown(getDailyMissionBtn, dailyFull && mainShown && dailyMissionFlag);
}

void MissionManager::distanceWithout() {
    if (missions.empty() || !playerController) return;
    const float meters = playerController->meterCount;
    // The first pass serves the slot track and the second the daily one, as the same mission can
    // be counting in both towards different targets.
    for (int daily = 0; daily < 2; ++daily) {
        for (const Without& w : kWithout) {
            MissionClass& m = missions[size_t(w.number)];
            const bool counting = daily ? m.activeDs : m.activeMs;
            if (!counting) continue;
            float& did = daily ? m.didDs : m.didMs;
            // While the condition holds, progress is the run's distance itself, not a sum. If
            // withoutdash stands at 120 metres and its flag turns false, it drops to 0 and stays
            // there until resetOnRun raises the flag.
            if (this->*w.flag) {
                if (did != meters) did = meters;
                // Finishing clears the active flag, so the mission is skipped from the next frame
                // on and its banner comes up once.
                if (did >= (daily ? m.countDs : m.countMs)) {
                    if (daily)
                        finishDaily(w.number);
                    else
                        finishMission(w.number);
                }
            } else if (did != 0) {
                did = 0;
            }
        }
    }
}

// ---------------------------------------------------------------- reports

void MissionManager::record(const Report& r) {
    // Reports of kind 's' carry a running value, so just the latest is kept for places 46 and 17,
    // the two run-metres missions, and nothing goes into the list.
    if (r.kind == 's') {
        if (r.number == 46) lastDistance46 = r.value;
        if (r.number == 17) lastDistance17 = r.value;
        return;
    }
    // Dropping the older half at once means the remaining entries are moved once in many reports
    // instead of at each one.
    if (reports.size() >= kKeptReports)
        reports.erase(reports.begin(), reports.begin() + std::ptrdiff_t(kKeptReports / 2));
    reports.push_back(r);
}

// Advances both tracks on their own: one report can finish the slot mission and leave the daily
// one, with its higher target, still counting.
void MissionManager::addToTracks(int number, float add, bool save) {
    if (!valid(number)) return;
    MissionClass& m = missions[size_t(number)];
    if (m.activeMs) {
        m.didMs += add;
        // Finishing comes before the save, so the store receives the cleared active flag along
        // with the progress.
        if (m.didMs >= m.countMs) finishMission(number);
        if (save) SaveAllMissions();
    }
    if (m.activeDs) {
        m.didDs += add;
        if (m.didDs >= m.countDs) finishDaily(number);
        if (save) SaveAllMissions();
    }
}

void MissionManager::doOneMission(int number) {
    record({'o', number, 1});
    // Not saved here; the step reaches the store with the next SaveAllMissions.
    addToTracks(number, 1, false);
}

void MissionManager::doAddMission(int number, float add) {
    record({'a', number, add});
    // An infinite amount would finish the mission at once, and a not-a-number would stay in the
    // progress through every later addition. The report is still recorded.
    if (!std::isfinite(add)) return;
    addToTracks(number, add, true);
}

// Here con is the run's total so far, not an increase. The first report after resetOnRun keeps the
// earlier progress as a base, and each report sets progress to base plus total: from 120, reports
// of 30 and then 45 give 150 and 165.
void MissionManager::doSameMission(int number, float con) {
    record({'s', number, con});
    if (!valid(number)) return;
    MissionClass& m = missions[size_t(number)];
    // The base is taken even when the track is not counting, so a mission that becomes active
    // later in the run builds on the progress it had at the first report.
    if (m.prevSameFlag) {
        m.prevSameFlag = false;
        m.prevSame = m.didMs;
    }
    if (m.prevSameDFlag) {
        m.prevSameDFlag = false;
        m.prevSameD = m.didDs;
    }
    if (m.activeMs) {
        m.didMs = m.prevSame + con;
        if (m.didMs >= m.countMs) finishMission(number);
    }
    if (m.activeDs) {
        m.didDs = m.prevSameD + con;
        if (m.didDs >= m.countDs) finishDaily(number);
    }
}

// ---------------------------------------------------------------- completion

void MissionManager::showBanner(const MissionClass& m, float target) {
    ScreenKit::setShown(finishMissionUI, true);
    // The running timer is stopped first. Otherwise a mission finished 1.5 seconds after another
    // would have its banner hidden by the older timer after half a second.
    stopRoutine("finishMissionUICo");
    startRoutine("finishMissionUICo", finishMissionUICo());
    char buf[160];
    const size_t n = m.describeInto(target, buf, sizeof buf);
    if (missionUItext) missionUItext->setText(std::string_view(buf, n));
}

Routine MissionManager::finishMissionUICo() {
    co_await waitSeconds(2);
    ScreenKit::setShown(finishMissionUI, false);
}

void MissionManager::finishMission(int number) {
    if (!valid(number)) return;
    MissionClass& m = missions[size_t(number)];
    showBanner(m, m.countMs);
    // The in-use flag stays set. With the active flag cleared, that pair means finished but not
    // collected, which holds the bar full and keeps the mission out of the draws.
    m.activeMs = false;
}

void MissionManager::finishDaily(int number) {
    if (!valid(number)) return;
    MissionClass& m = missions[size_t(number)];
    showBanner(m, m.countDs);
    // Touches the daily track alone; the same mission in a slot goes on counting.
    m.activeDs = false;
}

void MissionManager::resetOnRun() {
    // This also ends the banner's timer, so the banner has to be hidden by hand on the next line
    // or it would stay up.
    stopAllRoutines();
    ScreenKit::setShown(finishMissionUI, false);
    for (MissionClass& m : missions) {
        // Arms doSameMission to take a new base at its first report of the coming run.
        m.prevSameFlag = m.prevSameDFlag = true;
        m.prevSame = m.prevSameD = 0;
        if (!m.oneRun) continue;
        // A single-run mission that was already finished is no longer active and keeps its
        // progress, so its reward is not lost when a new run starts.
        if (m.activeMs) m.didMs = 0;
        if (m.activeDs) m.didDs = 0;
    }
    doubleJumpNoFlag = insDropNoFlag = dashNoFlag = deadNoFlag = true;
    medHpNoFlag = medMpNoFlag = powerupNoFlag = medNoFlag = true;
}

// ---------------------------------------------------------------- rewards

void MissionManager::showRewardPanel(SceneObject* panel, bool shown) {
    // The reward panel and the three parts of the title screen are opposites: opening one hides
    // the others, and closing it brings them back.
    ScreenKit::setShown(panel, shown);
    ScreenKit::setShown(mainMenu->scoreUI, !shown);
    ScreenKit::setShown(mainMenu->mainUI, !shown);
    ScreenKit::setShown(missionUI, !shown);
}

// The coins are staged, not committed: the caller saves them with the missions they paid for, in
// one commit, so a game killed in between neither loses them nor lets the missions pay again.
void MissionManager::payCoins(float coins) {
    audioManager->playSound("reward");
    scoreManager->totalCoinCountSG(scoreManager->totalCoinCountSG() + coins);
    if (PrefsStore* store = scene().service<PrefsStore>())
        store->setFloat(keys::totalCoinCount, scoreManager->totalCoinCountSG());
}

void MissionManager::openGetMissionUI() { showRewardPanel(getMissionUI, true); }
void MissionManager::openGetDailyMissionUI() { showRewardPanel(getDailyMissionUI, true); }

void MissionManager::getMissions(int i) {
    showRewardPanel(getMissionUI, false);
    // With i equal to 1, the way the rewarded video comes in, the pay is doubled from 100 to 200
    // coins for the three missions together.
    payCoins(i == 1 ? 200.0f : 100.0f);
    // The slots are replaced in turn, so the draw for slot 1 still turns down the old missions of
    // slots 2 and 3.
    for (int slot = 1; slot <= 3; ++slot) {
        MissionClass& m = missions[size_t(slotMission(slot))];
        m.countMsMulti += 0.1f;
        // The next time this mission comes up it asks for a tenth more, without the fraction: 200
        // becomes 220.
        m.countMs = truncated(m.countMs * 1.1f);
        m.doneMs = true;
        m.didMs = 0;
        randomMission();
        // Released only after the draw. While it is still in use, a refill of the pool cannot
        // clear its done flag and offer it again straight away.
        m.useMs = false;
        placeInSlot(slot);
    }
    SaveAllMissions();
}

void MissionManager::getMissionDaily(int i) {
    showRewardPanel(getDailyMissionUI, false);
    // A daily mission pays 150 coins, or 300 when i is 1.
    payCoins(i == 1 ? 300.0f : 150.0f);
    PrefsStore* store = scene().service<PrefsStore>();
    MissionClass& d = missions[size_t(missionDaily)];
    d.countDsMulti += 0.1f;
    d.countDs = truncated(d.countDs * 1.1f);
    d.doneDs = true;
    d.didDs = 0;
    // Emptied by hand, because refreshPanel leaves this bar alone once the mission is inactive and
    // the day is closed.
    setFill(contentDaily, 0);
    if (const Clock* clock = scene().service<Clock>())
        DayRolloverWait(timeTillNextDayMission, timeSavedBootMission, timeSavedSystemMission, kDailyWaitKeys)
            .anchor(store, *clock);
    // Closes the daily mission until missionIfNextDay opens it again. The flag and the wait anchor
    // are only staged in the store; the save at the end commits them with the coins, so payment
    // and closing go together.
    dailyMissionFlag = false;
    if (store) saved::setFlag(*store, keys::dailyMissionFlag, false);
    ScreenKit::setShown(comeTomorrow, true);
    ScreenKit::setShown(dailySkipBtn, false);
    ScreenKit::setShown(getDailyMissionBtn, false);
    SaveAllMissions();
}

void MissionManager::VideoRewardClick() { adsManager->ShowRewardAd(adsManager->getMissionsName); }
void MissionManager::VideoDailyRewardClick() { adsManager->ShowRewardAd(adsManager->getDailyMissionName); }
// The 1 asks for the doubled pay; the target growth and the new draws are the same as without a
// video.
void MissionManager::GetMissionsEarnedReward() { getMissions(1); }
void MissionManager::GetDailyMissionEarnedReward() { getMissionDaily(1); }

// Judges by the bars, not by the missions, so a mission finished in this frame counts once
// refreshPanel has filled its bar.
bool MissionManager::slotsCollectable() const {
    return fillOf(contentOne) >= 1 && fillOf(contentTwo) >= 1 && fillOf(contentThree) >= 1;
}

bool MissionManager::dailyCollectable() const { return dailyMissionFlag && fillOf(contentDaily) >= 1; }

// ---------------------------------------------------------------- the day and skips

void MissionManager::missionIfNextDay() {
    if (dailyMissionFlag) return;
    const Clock* clock = scene().service<Clock>();
    PrefsStore* store = scene().service<PrefsStore>();
    // Without a clock the end of the wait cannot be told, so the daily mission stays closed.
    if (!clock) return;
    if (!DayRolloverWait(timeTillNextDayMission, timeSavedBootMission, timeSavedSystemMission, kDailyWaitKeys)
             .check(store, *clock))
        return;
    // Opened before the new mission is drawn, so that when it starts counting, refreshPanel and
    // the skip control already treat the day as open.
    dailyMissionFlag = true;
    if (store) {
        saved::setFlag(*store, keys::dailyMissionFlag, true);
        store->flush();
    }
    ScreenKit::setShown(comeTomorrow, false);
    newMissionDaily();
}

void MissionManager::newMissionDaily() {
    // Uses the slot draw, which turns down the missions now in the three slots, so one report does
    // not feed a slot and the new daily mission at once.
    randomMission();
    // The mission collected earlier kept its daily in-use flag through the wait; it is given up
    // here.
    missions[size_t(missionDaily)].useDs = false;
    missionDaily = selectedMission;
    MissionClass& d = missions[size_t(missionDaily)];
    d.activeDs = d.useDs = true;
    showDaily();
    SaveAllMissions();
}

// 0 stands for the daily mission and 1 to 3 for the slots; other numbers are ignored.
void MissionManager::skipMission(int i) {
    // A daily mission collected today waits for the next day; skipping it would only cost gems.
    if (i < 0 || i > 3 || (i == 0 && !dailyMissionFlag)) return;
    // Tested before anything changes: with too few gems the shop opens and the mission stays in
    // place.
    if (scoreManager->totalGemCountSG() < float(skipCost)) {
        scoreManager->BuyGemBtn();
        return;
    }
    // The gems are committed with the mission they replace, by the save below.
    scoreManager->totalGemCountSG(scoreManager->totalGemCountSG() - float(skipCost));
    if (PrefsStore* store = scene().service<PrefsStore>())
        store->setFloat(keys::totalGemCount, scoreManager->totalGemCountSG());
    if (i > 0) {
        MissionClass& m = missions[size_t(slotMission(i))];
        m.activeMs = false;
        m.didMs = 0;
        // A skipped mission counts as done, so it stays out of the slot draws until the pool
        // refills. Its target does not grow, unlike that of a collected one.
        m.doneMs = true;
        randomMission();
        m.useMs = false;
        placeInSlot(i);
    } else {
        MissionClass& d = missions[size_t(missionDaily)];
        d.activeDs = false;
        d.didDs = 0;
        d.doneDs = true;
        // Draws on the daily flags and before the old mission is released, so the skipped mission
        // cannot come straight back.
        randomDailyMission();
        d.useDs = false;
        missionDaily = selectedMission;
        MissionClass& n = missions[size_t(missionDaily)];
        n.activeDs = n.useDs = true;
        showDaily();
    }
    SaveAllMissions();
}

// ---------------------------------------------------------------- the dump

void MissionManager::fields(Fields& f) {
    f("skipCost", skipCost, Data);
    f("missionOne", missionOne);
    f("missionTwo", missionTwo);
    f("missionThree", missionThree);
    f("missionDaily", missionDaily);
    f("selectedMission", selectedMission);
    f("preselectedMission", preselectedMission);
    f("minOne", minOne);
    f("maxOne", maxOne);
    f("minTwo", minTwo);
    f("maxTwo", maxTwo);
    f("minThree", minThree);
    f("maxThree", maxThree);
    f("minDaily", minDaily);
    f("maxDaily", maxDaily);
    f("barValueOne", barValueOne);
    f("barValueTwo", barValueTwo);
    f("barValueThree", barValueThree);
    f("barValueDaily", barValueDaily);
    f("doubleJumpNoFlag", doubleJumpNoFlag);
    f("insDropNoFlag", insDropNoFlag);
    f("dashNoFlag", dashNoFlag);
    f("deadNoFlag", deadNoFlag);
    f("medHpNoFlag", medHpNoFlag);
    f("medMpNoFlag", medMpNoFlag);
    f("powerupNoFlag", powerupNoFlag);
    f("medNoFlag", medNoFlag);
    f("dailyMissionFlag", dailyMissionFlag);
    f("timeTillNextDayMission", timeTillNextDayMission);
    f("timeSavedBootMission", timeSavedBootMission);
    f("timeSavedSystemMission", timeSavedSystemMission);

    // The catalogue as one list per field of the record, in catalogue order; a list set from a
    // script goes back into the records when it still has an entry for every mission.
    auto floats = [&](const char* name, float MissionClass::*field) {
        // Works on a copy of one field across the records. After f has seen the list, its values
        // go back if the length still matches; a shorter or longer list cannot be matched to the
        // missions and is dropped.
        std::vector<float> v;
        v.reserve(missions.size());
        for (const MissionClass& m : missions) v.push_back(m.*field);
        f(name, v);
        if (v.size() == missions.size())
            for (size_t i = 0; i < v.size(); ++i) missions[i].*field = v[i];
    };
    auto flags = [&](const char* name, bool MissionClass::*field) {
        // Same round trip for the flags. vector<bool> packs its entries into bits, so the values
        // are copied one by one, not pointed to.
        std::vector<bool> v;
        v.reserve(missions.size());
        for (const MissionClass& m : missions) v.push_back(m.*field);
        f(name, v);
        if (v.size() == missions.size())
            for (size_t i = 0; i < v.size(); ++i) missions[i].*field = v[i];
    };
    std::vector<std::string> names;
    names.reserve(missions.size());
    for (const MissionClass& m : missions) names.push_back(m.missionName);
    // Handed over as a copy that is not written back: the names form the saved keys and have to
    // stay as the catalogue has them.
    f("missionName", names);
    floats("countMs", &MissionClass::countMs);
    floats("countMsMulti", &MissionClass::countMsMulti);
    floats("didMs", &MissionClass::didMs);
    flags("activeMs", &MissionClass::activeMs);
    floats("countDs", &MissionClass::countDs);
    floats("countDsMulti", &MissionClass::countDsMulti);
    floats("didDs", &MissionClass::didDs);
    flags("activeDs", &MissionClass::activeDs);
    flags("oneRun", &MissionClass::oneRun);
    flags("doneMs", &MissionClass::doneMs);
    flags("doneDs", &MissionClass::doneDs);
    flags("useMs", &MissionClass::useMs);
    flags("useDs", &MissionClass::useDs);

    // The panel's texts, icons and bars as the widgets a player sees (text, sprite, fill).
    auto widget = [&](const char* name, Component* c) {
        // Passes the object that holds the component. The pointer is a local, so a value assigned
        // to it through f does not change which widget the manager uses.
        SceneObject* o = c ? &c->object() : nullptr;
        f(name, o);
    };
    f("missionUI", missionUI);
    widget("textOne", textOne);
    widget("textTwo", textTwo);
    widget("textThree", textThree);
    widget("textDaily", textDaily);
    widget("iconOne", iconOne);
    widget("iconTwo", iconTwo);
    widget("iconThree", iconThree);
    widget("iconDaily", iconDaily);
    widget("contentOne", contentOne);
    widget("contentTwo", contentTwo);
    widget("contentThree", contentThree);
    widget("contentDaily", contentDaily);
    f("getMissionsBtn", getMissionsBtn);
    f("getDailyMissionBtn", getDailyMissionBtn);
    f("oneSkipBtn", oneSkipBtn);
    f("twoSkipBtn", twoSkipBtn);
    f("threeSkipBtn", threeSkipBtn);
    f("dailySkipBtn", dailySkipBtn);
    f("comeTomorrow", comeTomorrow);
    f("finishMissionUI", finishMissionUI);
    widget("missionUItext", missionUItext);
    f("getMissionUI", getMissionUI);
    f("getDailyMissionUI", getDailyMissionUI);
    f("getVideoRewardBtn", getVideoRewardBtn);
    f("getVideoDailyRewardBtn", getVideoDailyRewardBtn);
    f("exitRewardBtn", exitRewardBtn);
    f("exitRewardDailyBtn", exitRewardDailyBtn);
    std::vector<int> ids;
    ids.reserve(reports.size());
    // Gives the mission numbers of the kept reports in order of arrival, without kind or amount.
    // Reports of kind 's' do not appear, since record does not list them.
    for (const auto& r : reports) ids.push_back(r.number);
    f("reportedMissions", ids);
}

}  // namespace lm
