/*
 * Runs the queued launch work in rounds, reporting progress by weight, and creates the same SDL
 * class for windowed and headless sessions.
 */
#include "platform/presentation.h"

#include "platform/sdl_presentation.h"

namespace lm {

void Presentation::addLoadStep(std::string label, std::function<void()> step, float weight) {
    // A negative or NaN weight becomes 0: the step still runs but does not move the bar.
    loadSteps_.push_back({std::move(label), std::move(step), weight > 0 ? weight : 0});
}

void Presentation::finishLoading() {
    std::vector<LoadStep> steps = std::move(loadSteps_);
    loadSteps_.clear();
    beforeLoading(steps);
    // A step may add further steps; they run after the ones already there.
    while (!steps.empty()) {
        // Each round has its own total: weights 1 and 3 report 0, then 0.25, and a further round
        // starts again at 0.
        float total = 0, done = 0;
        for (const auto& s : steps) total += s.weight;
        for (auto& s : steps) {
            loadProgress(total > 0 ? done / total : 0, s.label);
            if (s.run) s.run();
            done += s.weight;
        }
        steps = std::move(loadSteps_);
        loadSteps_.clear();
    }
    loadProgress(1, {});
}

std::unique_ptr<Presentation> createPresentation(Scene& scene, const PresentationOptions& options) {
    return std::make_unique<SdlPresentation>(scene, options);
}

}  // namespace lm
