/*
 * Runs the lessons as named routines. startDialog() starts one, which waits, then shows its dialog
 * and hint and sets up buttons and lanes; closeDialog() hides the dialog and starts the next
 * lesson, so after the first call to startDialog() each closing drives the chain on. Apart from
 * that, update() watches three flags raised from outside and stops time once the character no
 * longer rises. resetAllOnRun() puts course and lessons back to the start but starts no lesson
 * itself. sceneStart() must come first, as it finds the character and names the routines.
 */
#include "tutorial/game_manager_tut.h"

#include "platform/body2d.h"
#include "platform/collider2d.h"
#include "platform/ui_widgets.h"
#include "tutorial/plats_tut.h"
#include "tutorial/player_controller_tut.h"

namespace lm {

namespace {
// Accepts null, so a scene may leave out a dialog or hint.
void setShown(SceneObject* o, bool shown) {
    if (o && o->shownSelf() != shown) o->setShown(shown);
}
void showButton(UiButton* b) {
    if (b) setShown(&b->object(), true);
}
}  // namespace

void GameManagerTut::sceneStart() {
    playerControllerTut = scene().require("PlayerControllerTut").get<PlayerControllerTut>();
    dialogNumber = 0;
    // Entry n is the name lesson n runs under, so the order must match the switch in startDialog()
    // and the list in dialogs().
    dialogCos = {"singleJumpDialogCo", "doubleJumpDialogCo", "dropDialogCo", "insDropDialogCo",
                 "dashDialogCo",       "parachuteDialogCo",  "finishTutCo"};
    doubleJumpFlag = insDropFlag = parachuteFlag = false;
}

std::array<SceneObject*, GameManagerTut::kDialogs> GameManagerTut::dialogs() const {
    return {singleJumpDialog, doubleJumpDialog, dropDialog, insDropDialog, dashDialog, parachuteDialog, finishDialog};
}

// ---------------------------------------------------------------- the lessons

void GameManagerTut::startDialog(int n) {
    // While dialogCos is still empty, the size test makes this do nothing.
    if (n < 0 || n >= kDialogs || size_t(n) >= dialogCos.size()) return;
    Routine r;
    switch (n) {
        case 0: r = singleJumpDialogCo(); break;
        case 1: r = doubleJumpDialogCo(); break;
        case 2: r = dropDialogCo(); break;
        case 3: r = insDropDialogCo(); break;
        case 4: r = dashDialogCo(); break;
        case 5: r = parachuteDialogCo(); break;
        default: r = finishTutCo(); break;
    }
    startRoutine(dialogCos[size_t(n)], std::move(r));
}

// Advances by one whatever dialog is passed, so it must be called once per lesson. Closing the
// drop dialog (lesson 2) makes dialogNumber 3 and starts the instant drop; closing the last one
// makes it 7 and starts nothing.
void GameManagerTut::closeDialog(SceneObject* dialogObj) {
    setShown(dialogObj, false);
    dialogNumber += 1;
    if (dialogNumber < kDialogs) startDialog(dialogNumber);
}

Routine GameManagerTut::singleJumpDialogCo() {
    co_await waitSeconds(1.0);
    PlayerControllerTut& p = *playerControllerTut;
    PlayerControllerTut::setTouchable(p.jumpBtn, true);
    setShown(singleJumpDialog, true);
    showButton(p.jumpBtn);
    setShown(jumpPS, true);
    activePlat(1);
}

Routine GameManagerTut::doubleJumpDialogCo() {
    co_await waitSeconds(1.5);
    // The first lesson has already shown the jump button, so it just has to take touches again.
    PlayerControllerTut::setTouchable(playerControllerTut->jumpBtn, true);
    setShown(doubleJumpDialog, true);
    setShown(jumpPS, true);
    // Swaps the lane of the first lesson for the higher one, which stays on through the drop
    // lesson so that there is something to drop from.
    disablePlat(1);
    activePlat(2);
}

Routine GameManagerTut::dropDialogCo() {
    co_await waitSeconds(1.5);
    PlayerControllerTut& p = *playerControllerTut;
    PlayerControllerTut::setTouchable(p.dropBtn, true);
    setShown(dropDialog, true);
    showButton(p.dropBtn);
    setShown(dropPS, true);
}

Routine GameManagerTut::insDropDialogCo() {
    co_await waitSeconds(1.5);
    PlayerControllerTut::setTouchable(playerControllerTut->jumpBtn, true);
    setShown(jumpPS, true);
    setShown(insDropDialog, true);
    // With lane 1 gone since the double jump, this leaves just lane 0, which no lesson switches.
    disablePlat(2);
}

Routine GameManagerTut::dashDialogCo() {
    co_await waitSeconds(1.5);
    PlayerControllerTut& p = *playerControllerTut;
    PlayerControllerTut::setTouchable(p.dashBtn, true);
    setShown(dashDialog, true);
    showButton(p.dashBtn);
    setShown(dashPS, true);
}

Routine GameManagerTut::parachuteDialogCo() {
    co_await waitSeconds(1.5);
    PlayerControllerTut& p = *playerControllerTut;
    PlayerControllerTut::setTouchable(p.jumpBtn, true);
    setShown(jumpPS, true);
    setShown(parachuteDialog, true);
    // Shown here without a change to its touch state; freezeAtTop() makes it touchable at the top
    // of the jump.
    showButton(p.parachuteBtn);
}

Routine GameManagerTut::finishTutCo() {
    co_await waitSeconds(1.5);
    PlayerControllerTut::setTouchable(playerControllerTut->parachuteBtn, false);
    setShown(finishDialog, true);
}

// ---------------------------------------------------------------- the freeze at the top of a jump

void GameManagerTut::freezeAtTop(bool& flag, SceneObject* hint, UiButton* button) {
    if (!flag) return;
    const Body2D* body = playerControllerTut->body();
    if (body && body->velocity().y > 0) return;
    setShown(hint, true);
    PlayerControllerTut::setTouchable(button, true);
    // The flag stays set, so each update() with it raised sets the scale to 0 again. Whoever
    // resumes the course must clear the flag as well as restore the time scale.
    scene().time().timeScale = 0;
}

void GameManagerTut::update(float) {
    PlayerControllerTut& p = *playerControllerTut;
    freezeAtTop(doubleJumpFlag, jumpPS, p.jumpBtn);
    freezeAtTop(insDropFlag, dropPS, p.dropBtn);
    freezeAtTop(parachuteFlag, parachutePS, p.parachuteBtn);
}

// ---------------------------------------------------------------- lanes and reset

void GameManagerTut::activePlat(int x) {
    // The two lists are checked separately, so a lane with an object but no collider is still
    // shown. An index beyond both does nothing.
    if (x < 0) return;
    if (size_t(x) < platColliders.size() && platColliders[size_t(x)]) platColliders[size_t(x)]->setEnabled(true);
    if (size_t(x) < platTutGens.size()) setShown(platTutGens[size_t(x)], true);
}

void GameManagerTut::disablePlat(int x) {
    if (x < 0) return;
    if (size_t(x) < platColliders.size() && platColliders[size_t(x)]) platColliders[size_t(x)]->setEnabled(false);
    if (size_t(x) < platTutGens.size()) setShown(platTutGens[size_t(x)], false);
}

void GameManagerTut::resetAllOnRun() {
    // Lanes 1 and 2 start switched off; the lessons turn them on when needed.
    disablePlat(1);
    disablePlat(2);
    playerControllerTut->resetOnRun();
    for (PlatsTutController* c : {platsTutCoFloor, platsTutCoFirst, platsTutCoSecond})
        if (c) c->resetOnRun();
    for (PlatsTutGenerator* g : {platsTutFloor, platsTutFirst, platsTutSecond})
        if (g) g->resetOnRun();
    dialogNumber = 0;
    for (SceneObject* d : dialogs()) setShown(d, false);
    // A hint left glowing from a lesson cut short goes out too.
    for (SceneObject* h : {jumpPS, dropPS, dashPS, parachutePS}) setShown(h, false);
    // A flag left set would make update() freeze the restarted course.
    doubleJumpFlag = insDropFlag = parachuteFlag = false;
    // Without this, a lesson still in its opening wait would show its dialog over the reset
    // course.
    stopAllRoutines();
}

// playerControllerTut is not listed, as sceneStart() finds it by name.
void GameManagerTut::fields(Fields& f) {
    f("tutorialAll", tutorialAll);
    f("platsTutCoFloor", platsTutCoFloor);
    f("platsTutCoFirst", platsTutCoFirst);
    f("platsTutCoSecond", platsTutCoSecond);
    f("platsTutFloor", platsTutFloor);
    f("platsTutFirst", platsTutFirst);
    f("platsTutSecond", platsTutSecond);
    f("platColliders", platColliders);
    f("platTutGens", platTutGens);
    f("singleJumpDialog", singleJumpDialog);
    f("doubleJumpDialog", doubleJumpDialog);
    f("dropDialog", dropDialog);
    f("insDropDialog", insDropDialog);
    f("dashDialog", dashDialog);
    f("parachuteDialog", parachuteDialog);
    f("finishDialog", finishDialog);
    f("jumpPS", jumpPS);
    f("dropPS", dropPS);
    f("dashPS", dashPS);
    f("parachutePS", parachutePS);
    f("dialogCos", dialogCos);
    f("dialogNumber", dialogNumber);
    f("doubleJumpFlag", doubleJumpFlag);
    f("insDropFlag", insDropFlag);
    f("parachuteFlag", parachuteFlag);
}

}  // namespace lm
