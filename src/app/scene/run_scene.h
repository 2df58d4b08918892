#pragma once
// The run's scene: managers, the course builders and their pools, the character, the camera,
// the markers and floors, the heads-up display and the screens around a run.
namespace lm {

class Scene;
struct AssemblyContext;

void buildRunScene(Scene& scene, const AssemblyContext& context);

}  // namespace lm
