#include "app/game_scene.h"

#include "platform/scene.h"

namespace lm {

void assembleGameScene(Scene&, const AssemblyContext&) {}

}  // namespace lm
