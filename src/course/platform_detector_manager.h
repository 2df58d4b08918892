#pragma once
// A trigger area that tells whether a platform of its lane overlaps it.
#include "platform/scene.h"

namespace lm {

class PlatformDetectorManager : public Component {
public:
    int platformLevel = 0;
    bool platformVisibleFlag = false;

    void sceneStart() override { platformVisibleFlag = false; }
    void onTriggerStay(Collider2D& other) override;
    void onTriggerLeave(Collider2D& other) override;
    const char* typeName() const override { return "PlatformDetectorManager"; }
    void fields(Fields& f) override {
        f("platformLevel", platformLevel, Data);
        f("platformVisibleFlag", platformVisibleFlag);
    }

private:
    bool watches(const Collider2D& other) const;
};

// The carrier of the lane detectors: a body that moves with the running character.
class Body2D;
class PlayerController;

class PlatformDetectorController : public Component {
public:
    Body2D* playerRigidbody = nullptr;
    Vec3 platDetControllerStart;

    void resetOnRun();
    void sceneStart() override;
    void update(float dt) override;
    const char* typeName() const override { return "PlatformDetectorController"; }
    void fields(Fields& f) override { f("platDetControllerStart", platDetControllerStart); }

private:
    Body2D* body_ = nullptr;
    PlayerController* player_ = nullptr;
};

}  // namespace lm
