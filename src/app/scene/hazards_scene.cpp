#include "app/scene/course_extras.h"

#include "app/game_scene.h"
#include "platform/scene.h"

namespace lm {

void buildHazards(Scene&, const AssemblyContext&) {}

}  // namespace lm
