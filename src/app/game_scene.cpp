#include "app/game_scene.h"

#include "app/scene/run_scene.h"
#include "platform/scene.h"

namespace lm {

void assembleGameScene(Scene& scene, const AssemblyContext& context) { buildRunScene(scene, context); }

}  // namespace lm
