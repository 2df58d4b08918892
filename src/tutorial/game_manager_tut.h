#pragma once
// The tutorial's lessons: seven dialogs in order (jump, double jump, drop through a platform,
// instant drop, dash, parachute, and the last word), each opened a moment after the one before
// was done, with the lanes it needs switched on and a hint on the button to press. For the
// actions made in the air it freezes the course at the top of the jump until the button is
// pressed. It also resets the whole tutorial course for a restart or on the way out.
#include <array>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace lm {

class Collider2D;
class PlatsTutController;
class PlatsTutGenerator;
class PlayerControllerTut;

class GameManagerTut : public Component {
public:
    static constexpr int kDialogs = 7;

    // ---- scene references (wired by scene assembly)
    SceneObject* tutorialAll = nullptr;
    PlatsTutController* platsTutCoFloor = nullptr;
    PlatsTutController* platsTutCoFirst = nullptr;
    PlatsTutController* platsTutCoSecond = nullptr;
    PlatsTutGenerator* platsTutFloor = nullptr;
    PlatsTutGenerator* platsTutFirst = nullptr;
    PlatsTutGenerator* platsTutSecond = nullptr;
    // Per lane (floor, first, second): the collider switched with the lane, and the lane's
    // object (its placer and platforms), shown and hidden with it.
    std::vector<Collider2D*> platColliders;
    std::vector<SceneObject*> platTutGens;
    SceneObject* singleJumpDialog = nullptr;
    SceneObject* doubleJumpDialog = nullptr;
    SceneObject* dropDialog = nullptr;
    SceneObject* insDropDialog = nullptr;
    SceneObject* dashDialog = nullptr;
    SceneObject* parachuteDialog = nullptr;
    SceneObject* finishDialog = nullptr;
    // The hints that glow on the jump, drop, dash and parachute buttons.
    SceneObject* jumpPS = nullptr;
    SceneObject* dropPS = nullptr;
    SceneObject* dashPS = nullptr;
    SceneObject* parachutePS = nullptr;

    // ---- collaborators
    PlayerControllerTut* playerControllerTut = nullptr;

    // ---- state
    std::vector<std::string> dialogCos;
    int dialogNumber = 0;
    // Set by the character when it jumps during the double-jump, instant-drop or parachute
    // lesson: the freeze at the top of that jump is pending.
    bool doubleJumpFlag = false;
    bool insDropFlag = false;
    bool parachuteFlag = false;

    // Hides the dialog and starts the next lesson.
    void closeDialog(SceneObject* dialogObj);
    void activePlat(int x);
    void disablePlat(int x);
    void resetAllOnRun();
    // Starts lesson n's routine (dialogCos[n]).
    void startDialog(int n);

    Routine singleJumpDialogCo();
    Routine doubleJumpDialogCo();
    Routine dropDialogCo();
    Routine insDropDialogCo();
    Routine dashDialogCo();
    Routine parachuteDialogCo();
    Routine finishTutCo();

    // The seven dialogs in order.
    std::array<SceneObject*, kDialogs> dialogs() const;

    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "GameManagerTut"; }
    void fields(Fields& f) override;

private:
    void freezeAtTop(bool& flag, SceneObject* hint, class UiButton* button);
};

}  // namespace lm
