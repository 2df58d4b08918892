#pragma once
// A platform that gives way: once the character stands on it (touching it with no vertical speed)
// it falls with its own gravity until it is far below the course, and stops there until cleared.
#include "platform/scene.h"

namespace lm {

class Body2D;

class FallPlatformController : public Component {
public:
    float fallPlatformGravity = 1;
    bool falling = false;

    Routine fallPlatformCo();

    void sceneStart() override;
    void update(float dt) override;
    void onContactStay(Collider2D& other) override;
    const char* typeName() const override { return "FallPlatformController"; }
    void fields(Fields& f) override {
        f("fallPlatformGravity", fallPlatformGravity, Data);
        f("falling", falling);
    }

private:
    Body2D* body_ = nullptr;
    Body2D* playerBody_ = nullptr;
};

}  // namespace lm
