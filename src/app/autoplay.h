#pragma once
// The game's built-in player (--autoplay), for demos, soak runs and benchmarks.
//
// It plays with the same inputs a person has: the action keys through the scene's input queue and
// the screens' buttons through the click service, never by writing game fields. Every frame of a
// run it reads the course ahead from the scene (platforms, hazards, pickups, the character's own
// state), simulates the character's movement for a few seconds under a set of candidate key
// sequences and presses the keys of the cheapest one: jumps over gaps and spikes, double jumps,
// parachute glides, dashes and drops. Between runs it takes the screens in turn: the run button,
// the boost screen, the free revive when it is offered, otherwise the exit, the doubled coins and
// the day's free gifts while videos are ready for them, then a restart. In the
// tutorial it does what each lesson's card asks: it presses the key of the button the lesson
// lights up, and once the last card is up it goes on to the title screen.
//
// It draws no random numbers and allocates nothing per frame, so the same seed gives the same
// session. docs/autoplay.md tells how it decides.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace lm {

class AdsManager;
class ClickService;
class FreeRewardMenu;
class GameManager;
class GameManagerTut;
class PlayerController;
class RevivalMenu;
class UiButton;

class AutoPlayer : public Component {
public:
    AutoPlayer();
    ~AutoPlayer() override;

    // ---- what it has done (dumped, for soak runs and benchmarks)
    int runsStarted = 0;
    int deaths = 0;
    int revives = 0;
    int runsEnded = 0;
    // Hits that took health at once (not the lasting drains).
    int hazardHits = 0;
    // Hazards the character began to touch while it could be hurt (counted by the player itself,
    // whatever the hit does).
    int hazardTouches = 0;
    // Times the character fell below the floor lane: out of the course, whether or not the game
    // has killed it yet.
    int courseFalls = 0;
    // Seconds of running (game time while the run is on) in the current run, over all its lives.
    double runSeconds = 0;
    // Seconds of running since the current life began (run start or revive).
    double lifeSeconds = 0;
    double longestRunSeconds = 0;
    // The running seconds of every run that has ended: at the death that was not revived, or
    // when the run was closed another way.
    std::vector<float> endedRunSeconds;
    // The run's running seconds at every fall out of the course.
    std::vector<float> fallRunSeconds;
    // Plan searches made (a measure of the player's own cost).
    int searches = 0;
    // Boosts bought on the boost panel.
    int boostsBought = 0;
    // While above 0 the player leaves the run's controls alone, counting down in game time (it
    // still takes the screens; the end of the run clears it): a soak sets it to end runs the way
    // a careless player does.
    double handsOffSeconds = 0;

    void wake() override;
    void sceneStart() override;
    void afterUpdate() override;
    const char* typeName() const override { return "AutoPlayer"; }
    void fields(Fields& f) override;

    struct Brain;

private:
    void keepScore(bool running);
    void endRun();
    void play();
    void flyAsGhost();
    void takeScreens();
    bool buyBoost();
    bool giftWaiting() const;
    // True while the tutorial is up (whether or not it pressed something this time).
    bool takeTutorial();
    void pressKey(int32_t keyCode);
    // The first shown, usable button bound to this handler, or nullptr.
    UiButton* usableButton(const char* handler) const;
    bool anyButtonBound(const char* handler) const;
    bool clickButton(const char* handler);
    void tapKey(int32_t keyCode);
    void releaseDueKeys();
    void releaseAllKeys();

    std::unique_ptr<Brain> brain_;
    PlayerController* player_ = nullptr;
    GameManager* gameManager_ = nullptr;
    RevivalMenu* revivalMenu_ = nullptr;
    SceneObject* loadingUI_ = nullptr;
    GameManagerTut* tutorial_ = nullptr;
    AdsManager* ads_ = nullptr;
    FreeRewardMenu* freeReward_ = nullptr;
    ClickService* clicks_ = nullptr;
    std::string clickRefusal_;

    // Bookkeeping across frames.
    bool inRun_ = false;
    bool wasRunning_ = false;
    bool wasDead_ = false;
    bool expectRevive_ = false;
    bool fellThisLife_ = false;
    float lastHealth_ = 0;
    int64_t nextScreenTick_ = 0;
    int64_t offerSince_ = -1;
    int64_t nextEscape_ = 0;
    int boostPanelRun_ = -1;  // the run whose boost panel has had its look
};

}  // namespace lm
