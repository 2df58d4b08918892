#pragma once
// The parts of the run's scene that each subsystem adds once the run's core exists: every object
// named by the core (the managers, generators, camera, character, HUD) can be found by name.
#include "platform/math.h"

namespace lm {

class Scene;

// The HUD's pause button, from the top edge of the canvas; the countdown's own pause button lies
// exactly over it, so one pause button shows through the countdown.
inline constexpr Vec2 kHudPauseButtonPos{0, -72};
inline constexpr Vec2 kHudPauseButtonSize{120, 120};

// The rows of the health and energy bars in their panel at the top left ("playerBars",
// reference px from the panel's top, y up), shared by the bars and what sits beside them.
inline constexpr float kHudBarRowY[2] = {-38, -111};
struct AssemblyContext;

// The screens around a run: the title screen with its world selector, counter panel and side
// screens, the boost panel, and the pause, countdown, revival and end-of-run screens, with the
// menus' own managers and the app-pause hook.
void buildMenus(Scene& scene, const AssemblyContext& context);
// Spikes with their dodge areas, rolling rocks, rotten candy and the water: templates, pools,
// generator wiring and their looks.
void buildHazards(Scene& scene, const AssemblyContext& context);
// Coin rows, candy, cupcakes, taffy and the six powerups on the course, and the run's counters.
void buildPickups(Scene& scene, const AssemblyContext& context);
// What the character shows and uses for hits and powerups: shield, magnet aura, ghost looks,
// the countdown widgets, the revival offer.
void buildCharacterEffects(Scene& scene, const AssemblyContext& context);

}  // namespace lm
