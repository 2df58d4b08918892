#include "platform/presentation.h"

namespace lm {

namespace {
// Until the renderer exists: no window, no pictures.
class NoPresentation final : public Presentation {
public:
    bool pumpEvents() override { return true; }
    bool saveScreenshot(const std::filesystem::path&, std::string& error) override {
        error = "no renderer in this build";
        return false;
    }
    void present() override {}
};
}  // namespace

std::unique_ptr<Presentation> createPresentation(Scene&, const PresentationOptions&) {
    return std::make_unique<NoPresentation>();
}

}  // namespace lm
