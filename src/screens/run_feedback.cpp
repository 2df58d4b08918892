/*
 * Shows short timed effects for game events. The calls from the game start an effect by taking a
 * free slot, setting a timer or raising a flag; update() then advances the running effects and
 * writes them to the widgets, and it watches for falls by itself. Slot i of a state array drives
 * widget i of the matching widget array. sceneStart() must run first, since it finds the player
 * and records the icon sizes that the pulses scale from. While the HUD is hidden, update() clears
 * everything, so no effect resumes when it returns.
 */
#include "screens/run_feedback.h"

#include <algorithm>
#include <cmath>

#include "core/player_controller.h"
#include "platform/camera.h"
#include "platform/particle_emitter.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_rect.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace lm {

namespace {
constexpr float kPulseGrowth = 0.4f;   // the icon's size grows by this share at a landing
constexpr float kFlashAlpha = 1.0f;
constexpr float kPopRise = 70;         // reference px over the pop's life
constexpr float kArc = 120;            // reference px the flight bows upwards at its middle
constexpr Color kDimTint{0x3A / 255.0f, 0x1F / 255.0f, 0x35 / 255.0f, 1};  // licorice
constexpr float kCharacterTop = 0.7f;  // from the character's centre to the top of its box

void place(UiImage* img, Vec2 canvasPoint) {
    if (auto* r = img->object().get<UiRect>()) r->position = canvasPoint;
}
}  // namespace

void RunFeedback::sceneStart() {
    player_ = scene().require("PlayerController").get<PlayerController>();
    // The sizes at rest are recorded before clearAll(), which writes them back to the icons; in
    // the other order the icons would lose their size.
    for (size_t k = 0; k < targets.size(); ++k)
        if (targets[k])
            if (auto* r = targets[k]->object().get<UiRect>()) targetSize_[k] = r->size;
    lookParts_.clear();
    if (characterLook) characterLook->getAllInChildren(lookParts_);
    clearAll();
}

// Scales the viewport point by the HUD's box: a point at (0.25, 0.5) in a box of 1000 by 600
// becomes (250, 300). Without a camera or a laid-out HUD it returns false and leaves `out` alone.
bool RunFeedback::toCanvas(Vec3 world, Vec2& out) const {
    if (!camera || !hud) return false;
    const auto* r = hud->get<UiRect>();
    if (!r || r->box().empty()) return false;
    const Vec3 v = camera->worldToViewport(world);
    out = {v.x * r->box().w, v.y * r->box().h};
    return true;
}

void RunFeedback::pickedUp(Kind kind, Vec3 world, bool doubled) {
    if (!hud || !hud->active()) return;
    Vec2 from;
    if (!toCanvas(world, from)) return;
    UiImage* target = targets[size_t(kind)];
    const auto* targetRect = target ? target->object().get<UiRect>() : nullptr;
    // An icon without a laid-out box gives no place to land, so the flight is skipped, but a
    // doubled pickup can still show its pop.
    if (targetRect && !targetRect->box().empty()) {
        for (size_t i = 0; i < flights_.size(); ++i) {
            Flight& f = flights_[i];
            if (f.busy) continue;
            // The landing point is fixed at the pickup; a counter that moves during the flight is
            // not followed.
            f = {true, kind, from, targetRect->box().centre(), 0};
            flyers[i]->sprite = target->sprite;
            place(flyers[i], from);
            flyers[i]->object().show();
            break;
        }
    }
    if (!doubled) return;
    for (size_t i = 0; i < popState_.size(); ++i) {
        Pop& p = popState_[i];
        if (p.busy) continue;
        p = {true, from, 0};
        if (auto* r = pops[i]->object().get<UiRect>()) r->position = from;
        pops[i]->object().show();
        break;
    }
}

void RunFeedback::hit(Color tint) {
    // A second hit during a flash restarts both effects at full strength in the new tint.
    flashTint_ = tint;
    flashT_ = kFlashSec;
    knockT_ = kKnockSec;
}

// The player's spikeDeathSG() has to be true by the next update(), which otherwise drops the flag
// before the view has dimmed.
void RunFeedback::died() { dying_ = true; }

void RunFeedback::puffAt(Vec2 world) {
    if (deathPuff) {
        deathPuff->object().setPosition({world.x, world.y, 0});
        deathPuff->play();
    }
    if (camera)
        if (auto* shaker = camera->object().get<CameraShaker>()) shaker->shakeOnce(3, 5, 0.05f, 0.45f);
}

void RunFeedback::update(float dt) {
    if (!hud || !hud->active()) {
        clearAll();
        return;
    }
    // A fall out of the course, alive or dead: a puff where the character leaves the view.
    if (camera && (player_->runningSG() || dying_) && !fellOut_) {
        // With the camera at y 0 and a half height of 5, the fall counts once the character's
        // centre is below -5.7, when its top has left the view. The puff goes to -4.8, just inside
        // the lower edge.
        const Vec3 c = camera->object().position();
        const Vec3 p = player_->object().position();
        const float bottom = c.y - camera->viewHalfHeight();
        if (p.y + kCharacterTop < bottom) {
            // Holds back further puffs during the same fall, as this test stays true on later
            // frames.
            fellOut_ = true;
            puffAt({p.x, bottom + 0.2f});
        }
    }
    if (dying_ && !player_->spikeDeathSG()) dying_ = false;  // revived, or a new run
    if (player_->runningSG() && fellOut_) {
        // Back in play (a revival or a new run): the next fall gets its puff again.
        const Vec3 c = camera->object().position();
        if (player_->object().position().y + kCharacterTop >= c.y - camera->viewHalfHeight()) fellOut_ = false;
    }

    for (size_t i = 0; i < flights_.size(); ++i) {
        Flight& f = flights_[i];
        if (!f.busy) continue;
        f.t += dt;
        const float u = std::min(1.0f, f.t / kFlightSec);
        const float e = u * u;  // slow to leave, quick to land
        Vec2 at = f.from + (f.to - f.from) * e;
        // The bow is 0 at both ends, so the flyer leaves and lands exactly on its points. At 0.25
        // s u is 0.5: a quarter of the straight way is done and the full 120 px are added.
        at.y += kArc * 4 * u * (1 - u);
        place(flyers[i], at);
        if (u >= 1) {
            f.busy = false;
            flyers[i]->object().hide();
            // Set before the pulse loop below, so the icon already grows in the frame of the
            // landing.
            pulse_[size_t(f.kind)] = 1;
        }
    }
    for (size_t k = 0; k < targets.size(); ++k) {
        if (!targets[k]) continue;
        pulse_[k] = std::max(0.0f, pulse_[k] - dt / kPulseSec);
        // Scales the recorded size and not the current one, so landings in quick succession
        // restart the pulse without adding up. A pulse of 0.5 gives 1.2 times the size.
        if (auto* r = targets[k]->object().get<UiRect>()) r->size = targetSize_[k] * (1 + kPulseGrowth * pulse_[k]);
    }
    for (size_t i = 0; i < popState_.size(); ++i) {
        Pop& p = popState_[i];
        if (!p.busy) continue;
        p.t += dt;
        const float u = std::min(1.0f, p.t / kPopSec);
        if (auto* r = pops[i]->object().get<UiRect>()) r->position = {p.at.x, p.at.y + kPopRise * u};
        // The text stays readable for most of its rise: halfway, 35 px up, its alpha is still
        // 0.75.
        pops[i]->color.a = 1 - u * u;
        if (u >= 1) {
            p.busy = false;
            pops[i]->object().hide();
        }
    }

    // The test comes before the countdown, so the frame that reaches 0 still writes an offset of 0
    // and puts the pictures back. At half time the offset is a quarter of the full one, -0.075.
    if (knockT_ > 0) {
        knockT_ = std::max(0.0f, knockT_ - dt);
        const float k = knockT_ / kKnockSec;
        knock(-kKnockDistance * k * k);
    }

    // The flash of a hit, or the view dimming for the beat after a death.
    dim_ = dying_ ? std::min(kDimAlpha, dim_ + dt * kDimAlpha / kDimSec) : std::max(0.0f, dim_ - dt * 4 * kDimAlpha);
    // Flash and dimming share one widget, and a running flash wins; dim_ keeps counting beneath it
    // and shows once the flash ends. Dimming takes 0.9 s to reach 0.55 and clears in 0.25 s.
    if (flash) {
        flashT_ = std::max(0.0f, flashT_ - dt);
        if (flashT_ > 0) {
            flash->color = flashTint_;
            flash->color.a = kFlashAlpha * flashT_ / kFlashSec;
        } else {
            flash->color = kDimTint;
            flash->color.a = dim_;
        }
        const bool showing = flash->color.a > 0;
        if (flash->object().shownSelf() != showing) {
            if (showing)
                flash->object().show();
            else
                flash->object().hide();
        }
    }
}

// Sets the drawn offset and leaves the character's own position alone, so the fall test above is
// not affected.
void RunFeedback::knock(float dx) {
    for (SpriteRenderer* r : lookParts_) r->offset.x = dx;
}

// Also runs on each frame with the HUD hidden, so it calls hide() just on widgets still shown.
// Missing widgets are skipped.
void RunFeedback::clearAll() {
    for (size_t i = 0; i < flights_.size(); ++i) {
        flights_[i].busy = false;
        if (flyers[i] && flyers[i]->object().shownSelf()) flyers[i]->object().hide();
    }
    for (size_t i = 0; i < popState_.size(); ++i) {
        popState_[i].busy = false;
        if (pops[i] && pops[i]->object().shownSelf()) pops[i]->object().hide();
    }
    for (size_t k = 0; k < targets.size(); ++k) {
        pulse_[k] = 0;
        if (targets[k])
            if (auto* r = targets[k]->object().get<UiRect>()) r->size = targetSize_[k];
    }
    flashT_ = knockT_ = dim_ = 0;
    dying_ = fellOut_ = false;
    if (flash && flash->object().shownSelf()) flash->object().hide();
    knock(0);
}

int RunFeedback::flying() const {
    return int(std::count_if(flights_.begin(), flights_.end(), [](const Flight& f) { return f.busy; }));
}

}  // namespace lm
