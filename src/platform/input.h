#pragma once
// Keys by SDL key code and the four virtual buttons, each with went-down / went-up / is-down.
// Events are queued between frames and applied at the start of the next frame, so every
// component sees the same state for the whole frame.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lm {

enum class VirtualButton : uint8_t { Jump, Drop, Dash, Parachute };
constexpr size_t kVirtualButtonCount = 4;

std::optional<VirtualButton> virtualButtonFromName(std::string_view name);
const char* virtualButtonName(VirtualButton b);

// Key code for a key name as scripts write it ("C", "x", "Escape", "Space", "F11", "Left", ...);
// nullopt for an unknown name.
std::optional<int32_t> keyCodeFromName(std::string_view name);

class Input {
public:
    Input();

    void queueKey(int32_t keyCode, bool down);
    // A holder (a finger, the mouse, the driver) presses or releases a virtual button; the
    // button is down while any holder holds it.
    void queueButton(VirtualButton b, int64_t holder, bool down);
    void releaseHolderEverywhere(int64_t holder);
    // Applies the queued events: the start of a frame.
    void beginFrame();

    bool getKeyDown(int32_t keyCode) const;
    bool getKeyUp(int32_t keyCode) const;
    bool getKey(int32_t keyCode) const;
    // A screen that acts on a key's press claims it, so that no other screen acts on the same
    // press or on its release. The claim lasts until the key next goes down. claimKeyPress
    // returns false (and changes nothing) when someone else already holds the press.
    bool claimKeyPress(int32_t keyCode, const void* owner);
    // Who acted on the key's current (or just released) press; nullptr for nobody.
    const void* keyPressOwner(int32_t keyCode) const;
    bool getButtonDown(VirtualButton b) const { return buttons_[size_t(b)].wentDown; }
    bool getButtonUp(VirtualButton b) const { return buttons_[size_t(b)].wentUp; }
    bool getButton(VirtualButton b) const { return buttons_[size_t(b)].down; }
    // By name ("Jump", "Drop", "Dash", "Parachute"); unknown names are never down.
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    bool getButton(std::string_view name) const;

    // Drops every held key and button (the window lost focus), including those pressed by events
    // queued before this call.
    void releaseAll();

private:
    struct State {
        bool down = false, wentDown = false, wentUp = false;
    };
    struct KeyState : State {
        const void* owner = nullptr;
    };
    struct Event {
        enum Kind : uint8_t { Key, Button, ReleaseHolder, ReleaseAll } kind;
        int32_t code;
        int64_t holder;
        bool down;
    };
    struct ButtonState : State {
        std::array<int64_t, 10> holders{};
        uint8_t holderCount = 0;
    };
    static int keySlot(int32_t keyCode);
    void apply(State& s, bool down);
    void applyKey(int slot, bool down);
    void applyButton(VirtualButton b, int64_t holder, bool down);

    static constexpr int kKeySlots = 1024;
    std::array<KeyState, kKeySlots> keys_{};
    // The key slots that went down or up in the last frame: only they have edges to clear.
    std::array<uint16_t, kKeySlots> edged_{};
    size_t edgedCount_ = 0;
    std::array<ButtonState, kVirtualButtonCount> buttons_{};
    std::vector<Event> queue_;
};

}  // namespace lm
