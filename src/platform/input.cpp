/*
 * Collects key and virtual-button events in queue_ and turns them into state that stays fixed for
 * a frame. The queue functions and releaseAll only append; beginFrame clears the last frame's
 * edges, then replays the queue in arrival order through applyKey and applyButton, which both end
 * in apply. The getters read just the outcome, so an event queued after beginFrame stays invisible
 * until the next call. Key presses also carry an owner, which lets one screen claim a press.
 */
#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace lm {

namespace {
// Indexed by the value of VirtualButton, so the order here must match the enum.
constexpr const char* kButtonNames[kVirtualButtonCount] = {"Jump", "Drop", "Dash", "Parachute"};

struct NamedKey {
    const char* name;
    int32_t code;
};
// Only names longer than one character are needed here; keyCodeFromName answers single letters and
// digits before it reaches the table.
constexpr NamedKey kNamedKeys[] = {
    {"Escape", SDLK_ESCAPE}, {"Esc", SDLK_ESCAPE},   {"Space", SDLK_SPACE},
    {"Return", SDLK_RETURN}, {"Enter", SDLK_RETURN}, {"Tab", SDLK_TAB},
    {"Backspace", SDLK_BACKSPACE}, {"Left", SDLK_LEFT}, {"Right", SDLK_RIGHT},
    {"Up", SDLK_UP}, {"Down", SDLK_DOWN}, {"AC_Back", SDLK_AC_BACK},
    {"F1", SDLK_F1}, {"F2", SDLK_F2}, {"F3", SDLK_F3}, {"F4", SDLK_F4},
    {"F5", SDLK_F5}, {"F6", SDLK_F6}, {"F7", SDLK_F7}, {"F8", SDLK_F8},
    {"F9", SDLK_F9}, {"F10", SDLK_F10}, {"F11", SDLK_F11}, {"F12", SDLK_F12},
};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char can hold, hence
               // the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// The match is case-sensitive, unlike that of key names: "jump" gives nullopt.
std::optional<VirtualButton> virtualButtonFromName(std::string_view name) {
    for (size_t i = 0; i < kVirtualButtonCount; ++i)
        if (name == kButtonNames[i]) return VirtualButton(i);
    return std::nullopt;
}

const char* virtualButtonName(VirtualButton b) { return kButtonNames[size_t(b)]; }

std::optional<int32_t> keyCodeFromName(std::string_view name) {
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        // SDL's codes for letters are their lower-case ASCII values, so "C" and "c" both give 99.
        if (std::isalnum(c)) return int32_t(std::tolower(c));
    }
    for (const auto& k : kNamedKeys)
        if (equalsIgnoreCase(name, k.name)) return k.code;
    return std::nullopt;
}

Input::Input() { queue_.reserve(64); }

// Key codes below 512 index directly; scancode-based codes (arrows, F keys) use the upper half.
int Input::keySlot(int32_t keyCode) {
    if (keyCode >= 0 && keyCode < kKeySlots / 2) return keyCode;
    // Example: SDLK_LEFT carries scancode 80, so it lands in slot 512 + 80 = 592. A code that fits
    // neither half gets -1, which callers must test before indexing.
    if (keyCode & SDLK_SCANCODE_MASK) {
        int sc = keyCode & ~SDLK_SCANCODE_MASK;
        if (sc >= 0 && sc < kKeySlots / 2) return kKeySlots / 2 + sc;
    }
    return -1;
}

void Input::queueKey(int32_t keyCode, bool down) { queue_.push_back({Event::Key, keyCode, 0, down}); }

void Input::queueButton(VirtualButton b, int64_t holder, bool down) {
    queue_.push_back({Event::Button, int32_t(b), holder, down});
}

void Input::releaseHolderEverywhere(int64_t holder) { queue_.push_back({Event::ReleaseHolder, 0, holder, false}); }

// Edges are set only on a real change, so a repeated down event gives no second wentDown. A press
// and release within one frame leave down false but both edges true, so a quick tap is still seen.
void Input::apply(State& s, bool down) {
    if (down && !s.down) {
        s.down = true;
        s.wentDown = true;
    } else if (!down && s.down) {
        s.down = false;
        s.wentUp = true;
    }
}

void Input::applyKey(int slot, bool down) {
    KeyState& k = keys_[size_t(slot)];
    // A slot enters edged_ once per frame however often it changes, which keeps edgedCount_ within
    // the array.
    const bool edged = k.wentDown || k.wentUp;
    apply(k, down);
    if (!edged && (k.wentDown || k.wentUp)) edged_[edgedCount_++] = uint16_t(slot);
}

void Input::applyButton(VirtualButton vb, int64_t holder, bool down) {
    ButtonState& b = buttons_[size_t(vb)];
    auto end = b.holders.begin() + b.holderCount;
    auto it = std::find(b.holders.begin(), end, holder);
    // A holder is listed once, and a press that finds the list full is not recorded. Release moves
    // the last holder into the gap, since their order has no meaning.
    if (down && it == end && b.holderCount < b.holders.size()) {
        b.holders[b.holderCount++] = holder;
    } else if (!down && it != end) {
        *it = b.holders[--b.holderCount];
    }
    // With two fingers on a button, the first release leaves one holder and no wentUp; the second
    // one produces it.
    apply(b, b.holderCount > 0);
}

void Input::beginFrame() {
    for (size_t i = 0; i < edgedCount_; ++i) keys_[edged_[i]].wentDown = keys_[edged_[i]].wentUp = false;
    edgedCount_ = 0;
    for (auto& b : buttons_) b.wentDown = b.wentUp = false;
    for (const Event& e : queue_) {
        switch (e.kind) {
            case Event::Key: {
                int slot = keySlot(e.code);
                if (slot >= 0) {
                    KeyState& k = keys_[slot];
                    // This must come before applyKey, which changes k.down. Key repeats and the
                    // release keep the owner, so keyPressOwner still answers in the frame of the
                    // release.
                    if (e.down && !k.down) k.owner = nullptr;  // a new press belongs to nobody yet
                    applyKey(slot, e.down);
                }
                break;
            }
            case Event::Button:
                applyButton(VirtualButton(e.code), e.holder, e.down);
                break;
            case Event::ReleaseHolder:
                for (size_t i = 0; i < kVirtualButtonCount; ++i) applyButton(VirtualButton(i), e.holder, false);
                break;
            case Event::ReleaseAll:
                // Only slots that are down change here and get wentUp; owners stay.
                for (int slot = 0; slot < kKeySlots; ++slot) applyKey(slot, false);
                for (auto& b : buttons_) {
                    b.holderCount = 0;
                    apply(b, false);
                }
                break;
        }
    }
    queue_.clear();
}

bool Input::getKeyDown(int32_t k) const { int s = keySlot(k); return s >= 0 && keys_[s].wentDown; }
bool Input::getKeyUp(int32_t k) const { int s = keySlot(k); return s >= 0 && keys_[s].wentUp; }

bool Input::claimKeyPress(int32_t k, const void* owner) {
    const int s = keySlot(k);
    if (s < 0) return false;
    KeyState& key = keys_[size_t(s)];
    // The same owner may claim again and gets true.
    if (key.owner && key.owner != owner) return false;
    key.owner = owner;
    return true;
}

const void* Input::keyPressOwner(int32_t k) const {
    const int s = keySlot(k);
    return s < 0 ? nullptr : keys_[size_t(s)].owner;
}
bool Input::getKey(int32_t k) const { int s = keySlot(k); return s >= 0 && keys_[s].down; }

bool Input::getButtonDown(std::string_view name) const {
    auto b = virtualButtonFromName(name);
    return b && getButtonDown(*b);
}
bool Input::getButtonUp(std::string_view name) const {
    auto b = virtualButtonFromName(name);
    return b && getButtonUp(*b);
}
bool Input::getButton(std::string_view name) const {
    auto b = virtualButtonFromName(name);
    return b && getButton(*b);
}

// Queued rather than applied at once, so the releases show as wentUp for a whole frame, and
// presses queued later still count.
void Input::releaseAll() { queue_.push_back({Event::ReleaseAll, 0, 0, false}); }

}  // namespace lm
