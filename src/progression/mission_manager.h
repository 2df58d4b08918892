#pragma once
// Missions: a fixed catalogue of 51, three of them in the slots of the mission panel and one the
// daily mission. Every mission has two tracks, one counted while it sits in a slot (fields ending
// in Ms) and one while it is the daily mission (Ds), each with its own target, multiplier,
// progress and flags; one mission may be in a slot and be the daily mission at once, and then
// both tracks count.
//
// The rest of the game reports what the player did by mission identifier (the mission's place in
// the catalogue): doOneMission adds one, doAddMission an amount, doSameMission the run's distance.
// A track that reaches its target completes (the banner shows) and its bar stays full until the
// player collects: the three slots together for coins, the daily mission on its own, which then
// rests until the first local midnight after the collection. A mission can be skipped for gems.
// Everything is saved under the mission keys and loaded at scene start.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/renderable.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace lm {

class AdsManager;
class AudioManager;
class GameManager;
class MainMenu;
class PlayerController;
class PrefsStore;
class ScoreManager;
class UiButton;
class UiImage;
class UiText;

// One catalogue entry.
class MissionClass {
public:
    // The daily target is the slot target times 1.5, truncated.
    MissionClass(std::string name, std::string desc, float slotTarget, bool singleRun);

    std::string missionName;  // key word, also the suffix of its preference keys
    std::string descMs;       // description with one "{0}" for the target
    SpriteId iconMS = -1;
    float countMs = 0, countMsMulti = 1, didMs = 0;
    bool activeMs = false;
    float countDs = 0, countDsMulti = 1, didDs = 0;
    bool activeDs = false;
    bool oneRun = false;
    bool doneMs = false, doneDs = false;
    int number = 99999;
    bool useMs = false, useDs = false;
    // Run base and base-not-yet-taken marker of a distance report, per track.
    float prevSame = 0, prevSameD = 0;
    bool prevSameFlag = true, prevSameDFlag = true;

    // The base targets of the catalogue, which saved multipliers scale.
    float baseMs = 0, baseDs = 0;

    // The description with the target written as a whole number.
    std::string describe(float target) const;
    // The same into a buffer, without allocating; returns its length.
    size_t describeInto(float target, char* out, size_t size) const;
};

class MissionManager : public Component {
public:
    static constexpr int kMissions = 51;
    static constexpr int kNone = 99999;
    // The key word of catalogue entry `id` (0 to 50), for the icons set by scene assembly.
    static const char* keyWord(int id);

    // Reports, by mission identifier (0 to 50; anything else is ignored).
    void doOneMission(int number);
    void doAddMission(int number, float add);
    void doSameMission(int number, float con);

    void setupMissions();
    void LoadAllMissions();
    void SaveAllMissions();
    void randomMission();
    void randomDailyMission();
    void setValuesOne(float min, float max);
    void setValuesTwo(float min, float max);
    void setValuesThree(float min, float max);
    void setValuesDaily(float min, float max);

    void resetOnRun();
    void missionIfNextDay();
    void openGetMissionUI();
    void openGetDailyMissionUI();
    void getMissions(int i);
    void getMissionDaily(int i);
    void VideoRewardClick();
    void VideoDailyRewardClick();
    void GetMissionsEarnedReward();
    void GetDailyMissionEarnedReward();
    // The three slots' bars are full, or the daily mission's while it is open: what the reward
    // panels' collect buttons need.
    bool slotsCollectable() const;
    bool dailyCollectable() const;
    // 0 skips the daily mission, 1 to 3 the mission in slot one to three.
    void skipMission(int i);
    void finishMission(int number);
    void finishDaily(int number);
    void newMissionDaily();

    // The latest reports as they arrived, oldest first, except the per-frame distance reports,
    // which only keep their latest value (they arrive every running frame). The list holds at
    // most kKeptReports: when it is full the older half goes, so a long run neither grows it nor
    // reaches the heap. The dump shows their identifiers.
    struct Report {
        char kind;  // 'o' doOneMission, 'a' doAddMission, 's' doSameMission
        int number;
        float value;
    };
    static constexpr size_t kKeptReports = 1024;
    std::vector<Report> reports;
    float lastDistance46 = 0, lastDistance17 = 0;

    std::vector<MissionClass> missions;
    int missionOne = kNone, missionTwo = kNone, missionThree = kNone, missionDaily = kNone;
    int selectedMission = 0, preselectedMission = 0;
    float minOne = 0, maxOne = 1, minTwo = 0, maxTwo = 1, minThree = 0, maxThree = 1, minDaily = 0, maxDaily = 1;
    float barValueOne = 0, barValueTwo = 0, barValueThree = 0, barValueDaily = 0;

    // Nothing of that kind has happened in this run yet (the distance-without missions).
    bool doubleJumpNoFlag = true;
    bool insDropNoFlag = true;
    bool dashNoFlag = true;
    bool deadNoFlag = true;
    bool medHpNoFlag = true;
    bool medMpNoFlag = true;
    bool powerupNoFlag = true;
    bool medNoFlag = true;

    // The daily mission is open (not yet collected since the last day change).
    bool dailyMissionFlag = true;
    // The daily mission's day-rollover wait.
    int64_t timeTillNextDayMission = 0, timeSavedBootMission = 0, timeSavedSystemMission = 0;

    // Gem price of a skip (scene data).
    int skipCost = 5;

    // One icon per catalogue entry, in catalogue order (set by scene assembly).
    std::vector<SpriteId> iconMS;

    // The mission panel (shown over the title and pause screens) and its widgets.
    SceneObject* missionUI = nullptr;
    UiText* textOne = nullptr;
    UiText* textTwo = nullptr;
    UiText* textThree = nullptr;
    UiText* textDaily = nullptr;
    UiImage* iconOne = nullptr;
    UiImage* iconTwo = nullptr;
    UiImage* iconThree = nullptr;
    UiImage* iconDaily = nullptr;
    UiImage* contentOne = nullptr;
    UiImage* contentTwo = nullptr;
    UiImage* contentThree = nullptr;
    UiImage* contentDaily = nullptr;
    SceneObject* getMissionsBtn = nullptr;
    SceneObject* getDailyMissionBtn = nullptr;
    SceneObject* oneSkipBtn = nullptr;
    SceneObject* twoSkipBtn = nullptr;
    SceneObject* threeSkipBtn = nullptr;
    SceneObject* dailySkipBtn = nullptr;
    SceneObject* comeTomorrow = nullptr;
    // The price written on each skip button.
    std::vector<UiText*> skipCostTexts;
    // The mission-complete banner and its text.
    SceneObject* finishMissionUI = nullptr;
    UiText* missionUItext = nullptr;
    // The reward panels and their buttons.
    SceneObject* getMissionUI = nullptr;
    SceneObject* getDailyMissionUI = nullptr;
    SceneObject* getVideoRewardBtn = nullptr;
    SceneObject* getVideoDailyRewardBtn = nullptr;
    SceneObject* exitRewardBtn = nullptr;
    SceneObject* exitRewardDailyBtn = nullptr;

    // Collaborators found at scene start.
    PlayerController* playerController = nullptr;
    MainMenu* mainMenu = nullptr;
    ScoreManager* scoreManager = nullptr;
    AudioManager* audioManager = nullptr;
    GameManager* gameManager = nullptr;
    AdsManager* adsManager = nullptr;

    Routine finishMissionUICo();

    void wake() override;
    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "MissionManager"; }
    void fields(Fields& f) override;

private:
    // The slot draw (slotTrack) or the daily draw.
    void draw(bool slotTrack);
    void loadMission(const PrefsStore& store, MissionClass& m);
    void showSlot(int slot);
    void showDaily();
    // The mission drawn last goes into slot k (1 to 3) and counts there.
    void placeInSlot(int slot);
    int& slotMission(int slot);
    void refreshPanel();
    void distanceWithout();
    void showBanner(const MissionClass& m, float target);
    // A reward panel up over the title screen, or the title screen back in its place.
    void showRewardPanel(SceneObject* panel, bool shown);
    // A collection's coins into the wallet, with the reward sound; saved at once.
    void payCoins(float coins);
    void addToTracks(int number, float add, bool save);
    bool valid(int number) const { return number >= 0 && number < int(missions.size()); }
    bool mainScreenShown() const;
    static void setFill(UiImage* bar, float fill);
    static float fillOf(const UiImage* bar);

    void record(const Report& r);

    std::string bannerText_;
};

}  // namespace lm
