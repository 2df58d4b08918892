#pragma once
// The tutorial's part of the scene: its course (three lanes, the character, the camera and the
// backdrop) far above the run's, its lessons, its action buttons with their hints and keys, its
// dialogs, its pause and start screens, and the title screen's door to it.
namespace lm {

class Scene;
struct AssemblyContext;

// Needs the run's scene and the menus to be there (the title screen, the cameras, the managers).
void buildTutorial(Scene& scene, const AssemblyContext& context);

}  // namespace lm
