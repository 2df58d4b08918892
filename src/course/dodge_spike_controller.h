#pragma once
// The dodge area above a spike: a trigger where a character jumping over the spike passes. Entering
// it marks the spike as passed over; the course clean-up reads and clears the mark.
#include "platform/scene.h"

namespace lm {

class DodgeSpikeController : public Component {
public:
    bool dodgePlayer = false;  // the character has passed through the dodge area

    void sceneStart() override { dodgePlayer = false; }
    void onTriggerEnter(Collider2D& other) override;

    const char* typeName() const override { return "DodgeSpikeController"; }
    void fields(Fields& f) override { f("dodgePlayer", dodgePlayer); }
};

}  // namespace lm
