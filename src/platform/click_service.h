#pragma once
// Clicks a button by the name of the handler it is bound to ("MainMenu.runButton"), through the
// same hit test as a finger: the button must be visible, usable and the topmost thing under its
// own centre. The user interface provides this; the driver uses it for `click`.
#include <string>
#include <string_view>

namespace lm {

class ClickService {
public:
    virtual ~ClickService() = default;
    // `target` is the handler's name, followed by a space and a whole number for a button bound
    // to an operation with an argument ("MissionManager.skipMission 2"). True when the click
    // happened; otherwise false with the reason a player could not make it.
    virtual bool click(std::string_view target, std::string& reason) = 0;
};

}  // namespace lm
