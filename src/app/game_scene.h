#pragma once
// Builds the game's scene: every object with its documented name and its components, in the
// order that makes the game's start-up order hold. The session provides the scene's services
// (preference store, clock, system, physics world, presentation) before it calls this, and loads
// the scene data from assets/scene/ after it.
//
// The builders of the scene's parts live in src/app/scene/; this calls them in order. Each of the
// game's subsystems adds its builder there as it arrives.
#include <filesystem>

namespace lm {

class Scene;

struct AssemblyContext {
    std::filesystem::path assetDir;
    bool headless = true;
    bool devEnvironment = false;
    // The game's built-in player should take the controls (--autoplay).
    bool autoplay = false;
};

void assembleGameScene(Scene& scene, const AssemblyContext& context);

}  // namespace lm
