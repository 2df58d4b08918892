#include "app/game_scene.h"

#include "app/autoplay.h"
#include "app/scene/run_scene.h"
#include "app/scene/tutorial_scene.h"
#include "platform/scene.h"

namespace lm {

void assembleGameScene(Scene& scene, const AssemblyContext& context) {
    buildRunScene(scene, context);
    buildTutorial(scene, context);
    if (context.autoplay) scene.create("AutoPlayer").add<AutoPlayer>();
}

}  // namespace lm
