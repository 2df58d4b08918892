#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "ads/ads_manager.h"
#include "core/energy_manager.h"
#include "core/game_manager.h"
#include "core/player_controller.h"
#include "course/dodge_spike_controller.h"
#include "course/fall_platform_controller.h"
#include "course/platform_destroyer.h"
#include "course/rock_controller.h"
#include "course/rotten_candy_controller.h"
#include "course/spike_controller.h"
#include "course/water_controller.h"
#include "platform/body2d.h"
#include "platform/click_service.h"
#include "platform/collider2d.h"
#include "platform/physics.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "progression/free_reward_menu.h"
#include "progression/score_manager.h"
#include "progression/shop_run_manager.h"
#include "screens/main_menu.h"
#include "screens/revival_menu.h"
#include "tutorial/game_manager_tut.h"

namespace lm {

namespace {

// ---------------------------------------------------------------- inputs

// The four action keys, in the order of Btn.
enum Btn : uint8_t { kJump, kDrop, kDash, kChute, kButtons };
constexpr int32_t kActionKeys[kButtons] = {99 /* C */, 120 /* X */, 100 /* D */, 102 /* F */};
constexpr int32_t kBackKey = 27;  // Escape
// Frames a key is held: a release in the very next frame would still be seen on the ground.
constexpr int kHold = 4;
// The release frame of a key held until further notice (the ghost's climb).
constexpr int64_t kHeldOn = std::numeric_limits<int64_t>::max() / 2;

// ---------------------------------------------------------------- the course as the planner sees it

constexpr int kHorizon = 180;  // frames simulated ahead (3 s)
constexpr int kMaxSolids = 48;
constexpr int kMaxHazards = 48;  // fits a 64-bit mask
constexpr int kMaxPickups = 120;
constexpr int kMaxMovers = 12;
constexpr float kSkin = 0.03f;    // contact tolerance when telling a landing from a wall
constexpr float kProbe = 0.11f;   // the ground probe's radius, with the shapes' skin
constexpr float kHazardPad = 0.06f;  // hazards are given a little room
constexpr int kImmuneMargin = 4;     // frames of the immune period not counted on
constexpr float kLaneAheadReach = 10;  // how far before the frontier a platform counts as going on

// A grid over x (1 unit cells) so each simulated frame tests only what is near the character.
constexpr int kCells = 96;
constexpr int kCellCap = 6;

struct Box {
    float x0, y0, x1, y1;
};

bool overlaps(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

enum class HazardKind : uint8_t { Spike, Rock, Rotten, Water };

struct Solid {
    Box box;
    int lane = 0;            // 0 floor, 1 first, 2 second
    bool droppable = false;  // First or Second: the drop goes through it
    bool falls = false;      // gives way once stood on
    bool fallingNow = false;
    float fallVy0 = 0;       // vertical speed now, when already falling
    float fallAccel = 0;     // downward acceleration while falling
    const Collider2D* collider = nullptr;
};

struct Hazard {
    Box box;
    HazardKind kind = HazardKind::Spike;
    int mover = -1;  // index of its predicted path, -1 when it stands still
    float cost = 0;  // what a hit costs
    bool lethal = false;
    const void* id = nullptr;  // the scene object, to follow a touch from frame to frame
    Box exact;                 // the box without the room given
};

struct Pickup {
    Box box;
    float value = 0;
};

struct Cell {
    uint8_t solids[kCellCap];
    uint8_t hazards[kCellCap];
    uint8_t pickups[kCellCap];
    uint8_t nSolids, nHazards, nPickups;
};

// The character's rules, read from the game every frame.
struct Params {
    float dt = 1.0f / 60.0f;
    float gravity = -9.81f;
    float gravityScale = 3;
    float halfW = 0.4f, halfH = 0.7f;
    Vec2 boxOffset{0, 0};
    Vec2 probe{0, -0.7f};
    float moveSpeed = 8, jumpForce = 16, dropForce = -24, dashForce = 20;
    int dashFrames = 21, cooldownFrames = 180, immuneFrames = 90, dropFrames = 30;
    float doubleJumpEnergy = 8, dropEnergy = 4, dashEnergy = 12, chuteEnergyCode = 10, chuteForce = 1.6f;
    float maxToDash = -1e9f;
    float energyPerFrame = 0.1f;  // regeneration (or a drain, negative)
    float fullEnergy = 100;
    bool noEnergyLimit = false;
    int shieldCharges = 0;
};

struct World {
    Params P;
    Solid solids[kMaxSolids];
    int nSolids = 0;
    Hazard hazards[kMaxHazards];
    int nHazards = 0;
    Pickup pickups[kMaxPickups];
    int nPickups = 0;
    int nMovers = 0;
    float moverDx[kMaxMovers][kHorizon + 1];
    float moverDy[kMaxMovers][kHorizon + 1];
    uint8_t movingHazards[kMaxMovers];
    Cell cells[kCells];
    float gridX0 = 0;
    float frontierX = 0;  // beyond this x nothing is built yet
    float floorTop = -3.0f;
    float floorThickness = 0.8f;
    float killY = -9.0f;
    float laneCost[3] = {16, 6, 0};
    float pickupWorth = 0;  // what every pickup in view is worth together
    // The lowest top among the platforms that reach the last stretch before the frontier: the
    // lanes that go on (-infinity when none is known).
    float lowestTopAhead = -1e9f;
};

int cellOf(const World& w, float x) {
    // Truncation equals flooring for every x at or right of the grid; anything left of it lands in
    // cell 0 either way.
    const int c = int(x - w.gridX0);
    return std::clamp(c, 0, kCells - 1);
}

// ---------------------------------------------------------------- the simulated character

struct SimState {
    float x = 0, y = 0, vx = 0, vy = 0, gs = 3, energy = 0, health = 0, chuteCost = 0;
    int counter = 0, dashLeft = 0, cdLeft = 0, immuneLeft = 0, support = -1;
    int dropIdx = -1, dropLeft = 0;
    int fallIdx[2] = {-1, -1}, fallAt[2] = {0, 0};
    bool grounded = false, chute = false, dropAvail = true, boxOn = true, dead = false;
    int deadAt = 0;
    int frame = 0;
    // Keys, by the frame whose decision queued the press and the release (-100: none); frame k
    // sees what was queued at frame k - 1.
    int16_t pressedAt[kButtons] = {-100, -100, -100, -100};
    int16_t releasedAt[kButtons] = {-100, -100, -100, -100};
    uint8_t planDone = 0;  // presses of the plan already made
    uint64_t hazOverlap = 0, hazHit = 0;
    uint64_t picked[2] = {0, 0};
    float hitCost = 0, value = 0, spent = 0, landCost = 0;
    bool pruned = false;

    bool keyFree(int b) const { return releasedAt[b] < frame; }
};

// One key press of a plan: queued by the decision of the frame `at` frames from now, held kHold.
struct Press {
    uint8_t btn = kJump;
    int16_t at = 0;
};

float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// The character's movement, frame by frame as the game runs it, with the player's decisions
// between frames: the plan's presses when due, and the reflexes (below) otherwise.
class Simulator {
public:
    explicit Simulator(const World& w) : w_(w), P_(w.P) {}

    // Decides and steps until frame `end`, death, or the edge of what is built. Each state
    // after a step (before that frame's decision) goes to `out` when given.
    // A run stops early (and `pruned` is set) once what it has cost can no longer come under
    // `bound`: hits, awkward landings and spent energy only add up, and the pickups still ahead
    // can take off at most their worth.
    void run(SimState& s, int end, const Press* plan, int n, SimState* out = nullptr,
             float bound = std::numeric_limits<float>::infinity()) const {
        const float limit = bound + w_.pickupWorth;
        while (s.frame < end && !s.dead) {
            decide(s, plan, n);
            step(s);
            if (out) out[s.frame] = s;
            if (s.x > w_.frontierX) break;
            if (s.hitCost + s.landCost + 2.0f * s.spent > limit) {
                s.pruned = true;
                break;
            }
        }
    }

    // The presses the player makes at this frame: the plan's due presses whose key is free, then a
    // reflex. Returns the buttons pressed as a bit set.
    unsigned decide(SimState& s, const Press* plan, int n) const {
        unsigned pressed = 0;
        for (int i = 0; i < n; ++i) {
            if ((s.planDone >> i) & 1 || plan[i].at > s.frame || !s.keyFree(plan[i].btn)) continue;
            press(s, plan[i].btn);
            s.planDone |= uint8_t(1u << i);
            pressed |= 1u << plan[i].btn;
        }
        const int r = reflex(s);
        if (r >= 0 && s.keyFree(r)) {
            press(s, r);
            pressed |= 1u << r;
        }
        return pressed;
    }

    // Reflexes: what the player does by itself between planned moves.
    // - leave a platform's end with a jump (a falling platform at once);
    // - in the air with a jump left, use it at the top of the arc when no landing lies ahead;
    // - falling with nothing to land on, open the parachute; close it when only falling straight
    //   on reaches a platform.
    int reflex(const SimState& s) const {
        if (s.dashLeft > 0) return -1;
        if (s.grounded) {
            if (s.support < 0 || s.counter > 0) return -1;
            const Solid& so = w_.solids[s.support];
            if (so.falls) return kJump;
            return s.x + P_.boxOffset.x + s.vx * P_.dt >= so.box.x1 - 0.05f ? kJump : -1;
        }
        const bool free = P_.noEnergyLimit;
        const float fallPerFrame = -P_.gravity * P_.gravityScale * P_.dt;
        if (s.chute) {
            if (!landsAhead(s, true) && landsAhead(s, false)) return kChute;
            return -1;
        }
        const bool nearTop = s.vy <= 0 && s.vy > -1.5f * fallPerFrame;
        if (s.counter <= 0 && s.vy <= 0 && !landsAhead(s, false)) return kJump;
        if (s.counter == 1 && nearTop && (s.energy > P_.doubleJumpEnergy || free) && !landsAhead(s, false))
            return kJump;
        const bool jumpsLeft = s.counter <= 0 || (s.counter == 1 && (s.energy > P_.doubleJumpEnergy || free));
        const bool startsFalling = s.vy < -3 && s.vy >= -3 - fallPerFrame;
        if (startsFalling && !jumpsLeft && (s.energy > s.chuteCost || free) && !landsAhead(s, false)) return kChute;
        return -1;
    }

    // Whether falling on from here (straight, or gliding under the parachute) meets the top of a
    // platform. The immune floor does not count: it is gone a moment later.
    bool landsAhead(const SimState& s, bool glide) const {
        const float feet = s.y + P_.boxOffset.y - P_.halfH, cx = s.x + P_.boxOffset.x;
        const float a = P_.gravity * P_.gravityScale;
        const float vx = P_.moveSpeed;
        for (int i = 0; i < w_.nSolids; ++i) {
            if (!solidOn(s, i)) continue;
            const Box& b = w_.solids[i].box;
            if (b.x1 < cx - P_.halfW) continue;
            float t;
            if (glide) {
                if (b.y1 > feet) continue;
                t = (feet - b.y1) / std::max(0.1f, P_.chuteForce);
            } else {
                const float d = b.y1 - feet;
                const float disc = s.vy * s.vy + 2 * a * d;
                if (disc < 0) continue;
                t = (-s.vy - std::sqrt(disc)) / a;
                if (t < 0) continue;
            }
            const float xl = cx + vx * t;
            if (xl + P_.halfW > b.x0 + 0.3f && xl - P_.halfW < b.x1 - 0.1f) return true;
        }
        return false;
    }

    Box charBox(const SimState& s) const {
        const float cx = s.x + P_.boxOffset.x, cy = s.y + P_.boxOffset.y;
        return {cx - P_.halfW, cy - P_.halfH, cx + P_.halfW, cy + P_.halfH};
    }

    bool solidOn(const SimState& s, int i) const { return i != s.dropIdx; }

    float fallOffset(const SimState& s, int i, int k, float* vy) const {
        const Solid& so = w_.solids[i];
        if (so.fallingNow) {
            const float t = float(k) * P_.dt;
            if (vy) *vy = so.fallVy0 - so.fallAccel * t;
            return so.fallVy0 * t - 0.5f * so.fallAccel * t * t;
        }
        for (int j = 0; j < 2; ++j)
            if (s.fallIdx[j] == i) {
                const float t = float(k - s.fallAt[j] - 1) * P_.dt;
                if (t <= 0) break;
                if (vy) *vy = -so.fallAccel * t;
                return -0.5f * so.fallAccel * t * t;
            }
        if (vy) *vy = 0;
        return 0;
    }

    Box solidBox(const SimState& s, int i, int k, float* vy = nullptr) const {
        Box b = w_.solids[i].box;
        if (w_.solids[i].falls) {
            const float d = fallOffset(s, i, k, vy);
            b.y0 += d;
            b.y1 += d;
        } else if (vy) {
            *vy = 0;
        }
        return b;
    }

    Box hazardBox(int h, int k) const {
        const Hazard& hz = w_.hazards[h];
        Box b = hz.box;
        if (hz.mover >= 0) {
            const int kk = std::min(k, kHorizon);
            b.x0 += w_.moverDx[hz.mover][kk];
            b.x1 += w_.moverDx[hz.mover][kk];
            b.y0 += w_.moverDy[hz.mover][kk];
            b.y1 += w_.moverDy[hz.mover][kk];
        }
        return b;
    }

    Box immuneFloorBox() const { return {-1e9f, w_.floorTop - w_.floorThickness, 1e9f, w_.floorTop}; }

private:
    static void press(SimState& s, int b) {
        s.pressedAt[b] = int16_t(s.frame);
        s.releasedAt[b] = int16_t(s.frame + kHold);
    }

    void step(SimState& s) const {
        const int k = ++s.frame;
        const float dt = P_.dt;

        // Physics: gravity, then the move, then contacts.
        const float px = s.x, py = s.y;
        s.vy += P_.gravity * s.gs * dt;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        if (s.boxOn) collide(s, px, py, k);
        triggers(s, k);
        if (s.y < w_.killY || s.health < 1) {
            s.dead = true;
            s.deadAt = k;
            return;
        }

        // The character's own step, in the game's order.
        bool down[kButtons], up[kButtons];
        for (int b = 0; b < kButtons; ++b) {
            down[b] = s.pressedAt[b] + 1 == k;
            up[b] = s.releasedAt[b] + 1 == k;
        }
        const bool wasGrounded = s.grounded;
        const bool dashing = s.dashLeft > 0;
        if (dashing) {
            s.vx = P_.dashForce;
            s.vy = 0;
        } else {
            s.vx = P_.moveSpeed;
        }
        const bool free = P_.noEnergyLimit;
        if (down[kJump] && !dashing) {
            if (s.counter <= 0) {
                s.vy = P_.jumpForce;
            } else if (s.counter == 1 && (s.energy > P_.doubleJumpEnergy || free)) {
                closeChute(s);
                spend(s, P_.doubleJumpEnergy);
                s.vy = P_.jumpForce;
            }
        }
        if (up[kJump]) s.counter += 1;
        if (down[kDrop] && wasGrounded && !dashing && s.support >= 0 && w_.solids[s.support].droppable) {
            s.dropIdx = s.support;
            s.dropLeft = P_.dropFrames;
        }
        if (down[kDrop] && !wasGrounded && !dashing && (s.energy > P_.dropEnergy || free) && s.dropAvail) {
            closeChute(s);
            spend(s, P_.dropEnergy);
            s.vy = P_.dropForce;
            s.dropAvail = false;
        }
        if (down[kDash] && !dashing && s.y > P_.maxToDash && (s.energy > P_.dashEnergy || free) && s.cdLeft <= 0) {
            closeChute(s);
            spend(s, P_.dashEnergy);
            s.dashLeft = P_.dashFrames + 1;  // counted down at the end of this frame
            s.cdLeft = P_.cooldownFrames + 1;
            s.boxOn = false;
            s.gs = 0;
            s.immuneLeft = 0;
        }
        if (down[kChute] && s.dashLeft <= 0 && !wasGrounded) {
            if (s.chute) {
                closeChute(s);
            } else if (s.energy > s.chuteCost || free) {
                spend(s, s.chuteCost);
                s.chuteCost = 0;
                s.chute = true;
                s.gs = 0;
            }
        }
        if (s.chute) {
            const float F = P_.chuteForce;
            s.vy = lerpClamped(s.vy, -F, dt * (s.vy > -F ? 5.0f : 25.0f));
            s.vx = P_.moveSpeed;
        }
        if (wasGrounded) {
            s.counter = 0;
            s.dropAvail = true;
            s.chuteCost = P_.chuteEnergyCode;
            if (s.chute) closeChute(s);
        }
        s.grounded = groundCheck(s, k);

        // Timed ends: dash, immune period, cooldown, the dropped-through platform.
        if (s.dashLeft > 0 && --s.dashLeft == 0) {
            s.boxOn = true;
            s.gs = P_.gravityScale;
            s.immuneLeft = std::max(0, P_.immuneFrames - kImmuneMargin);
        } else if (s.immuneLeft > 0) {
            --s.immuneLeft;
        }
        if (s.cdLeft > 0) --s.cdLeft;
        if (s.dropLeft > 0 && --s.dropLeft == 0) s.dropIdx = -1;
        s.energy = std::clamp(s.energy + P_.energyPerFrame, 0.0f, P_.fullEnergy);
    }

    void spend(SimState& s, float amount) const {
        if (P_.noEnergyLimit) return;
        s.spent += std::min(amount, s.energy);
        s.energy = std::max(0.0f, s.energy - amount);
    }

    void closeChute(SimState& s) const {
        if (!s.chute) return;
        s.chute = false;
        s.gs = P_.gravityScale;
    }

    void resolve(SimState& s, const Box& b, float platformVy, float px, float py, int solid, int k) const {
        const Box c = charBox(s);
        if (!overlaps(c, b)) return;
        const float prevBottom = py + P_.boxOffset.y - P_.halfH;
        const float prevTop = py + P_.boxOffset.y + P_.halfH;
        const float prevRight = px + P_.boxOffset.x + P_.halfW;
        if (prevBottom >= b.y1 - kSkin - std::max(0.0f, -platformVy) * P_.dt) {
            s.y = b.y1 - P_.boxOffset.y + P_.halfH;
            if (s.vy < platformVy) {
                if (solid >= 0) landed(s, solid, k);
                s.vy = platformVy;
            }
        } else if (prevTop <= b.y0 + kSkin) {
            s.y = b.y0 - P_.boxOffset.y - P_.halfH;
            if (s.vy > 0) s.vy = 0;
        } else if (prevRight <= b.x0 + kSkin + 0.2f) {
            s.x = b.x0 - P_.boxOffset.x - P_.halfW;
            s.landCost += 150;  // into a platform's side: a plan that close is not to be trusted
        } else if (c.y0 + c.y1 > b.y0 + b.y1) {
            s.y = b.y1 - P_.boxOffset.y + P_.halfH;
            if (s.vy < platformVy) s.vy = platformVy;
        } else {
            s.y = b.y0 - P_.boxOffset.y - P_.halfH;
            if (s.vy > 0) s.vy = 0;
        }
    }

    void landed(SimState& s, int solid, int k) const {
        const Solid& so = w_.solids[solid];
        // Landings near the near end are where the simulation and the game part ways.
        const float inside = s.x + P_.boxOffset.x - so.box.x0;
        if (inside < 0.9f) s.landCost += (0.9f - inside) * 40.0f;
        if (so.falls) {
            s.landCost += 20;
            if (!so.fallingNow && s.fallIdx[0] != solid && s.fallIdx[1] != solid) {
                const int j = s.fallIdx[0] < 0 ? 0 : 1;
                s.fallIdx[j] = solid;
                s.fallAt[j] = k;
            }
        }
    }

    void collide(SimState& s, float px, float py, int k) const {
        const float cx = s.x + P_.boxOffset.x;
        const int c0 = cellOf(w_, cx - P_.halfW - 0.1f), c1 = cellOf(w_, cx + P_.halfW + 0.1f);
        for (int c = c0; c <= c1; ++c) {
            const Cell& cell = w_.cells[c];
            for (int j = 0; j < cell.nSolids; ++j) {
                const int i = cell.solids[j];
                if (!solidOn(s, i)) continue;
                float vy = 0;
                const Box b = solidBox(s, i, k, &vy);
                resolve(s, b, vy, px, py, i, k);
            }
        }
        if (s.immuneLeft > 0) resolve(s, immuneFloorBox(), 0, px, py, -1, k);
    }

    bool groundCheck(SimState& s, int k) const {
        const float fx = s.x + P_.probe.x, fy = s.y + P_.probe.y;
        const int c0 = cellOf(w_, fx - kProbe), c1 = cellOf(w_, fx + kProbe);
        for (int c = c0; c <= c1; ++c) {
            const Cell& cell = w_.cells[c];
            for (int j = 0; j < cell.nSolids; ++j) {
                const int i = cell.solids[j];
                if (!solidOn(s, i)) continue;
                const Box b = solidBox(s, i, k);
                const float dx = std::max({b.x0 - fx, 0.0f, fx - b.x1});
                const float dy = std::max({b.y0 - fy, 0.0f, fy - b.y1});
                if (dx * dx + dy * dy <= kProbe * kProbe) {
                    s.support = i;
                    return true;
                }
            }
        }
        if (s.immuneLeft > 0 && std::fabs(fy - w_.floorTop) <= kProbe) {
            s.support = -2;
            return true;
        }
        s.support = -1;
        return false;
    }

    void triggers(SimState& s, int k) const {
        if (!s.boxOn) {
            s.hazOverlap = 0;  // a disabled box touches nothing; touching again is a new contact
            return;
        }
        const Box c = charBox(s);
        const bool vulnerable = s.immuneLeft <= 0;
        auto touch = [&](int h) {
            const uint64_t bit = uint64_t(1) << h;
            if (s.hazHit & bit) return;
            const bool now = overlaps(c, hazardBox(h, k));
            if (now && !(s.hazOverlap & bit) && vulnerable) {
                const Hazard& hz = w_.hazards[h];
                s.hazHit |= bit;
                if (hz.lethal && P_.shieldCharges <= 0) {
                    s.dead = true;
                    s.deadAt = k;
                } else {
                    s.hitCost += P_.shieldCharges > 0 ? 300.0f : hz.cost;
                }
            }
            if (now)
                s.hazOverlap |= bit;
            else
                s.hazOverlap &= ~bit;
        };
        const int c0 = cellOf(w_, c.x0), c1 = cellOf(w_, c.x1);
        for (int ci = c0; ci <= c1; ++ci) {
            const Cell& cell = w_.cells[ci];
            for (int j = 0; j < cell.nHazards; ++j) touch(cell.hazards[j]);
            for (int j = 0; j < cell.nPickups; ++j) {
                const int p = cell.pickups[j];
                const uint64_t bit = uint64_t(1) << (p & 63);
                uint64_t& mask = s.picked[p >> 6];
                if (!(mask & bit) && overlaps(c, w_.pickups[p].box)) {
                    mask |= bit;
                    s.value += w_.pickups[p].value;
                }
            }
        }
        for (int m = 0; m < w_.nMovers; ++m) touch(w_.movingHazards[m]);
    }

    const World& w_;
    const Params& P_;
};

// ---------------------------------------------------------------- plan costs

constexpr float kDeadCost = 1e6f;
constexpr float kPitCost = 4e5f;

float costOf(const World& w, const SimState& s, int presses) {
    const Params& P = w.P;
    float cost = s.hitCost + s.landCost - s.value + 2.0f * s.spent + 1.5f * float(presses);
    if (s.dead) return cost + kDeadCost + float(kHorizon - s.deadAt) * 500.0f;
    if (!P.noEnergyLimit && s.energy < 30) cost += (30 - s.energy) * 4.0f;
    const float feet = s.y + P.boxOffset.y - P.halfH;
    if (s.grounded && s.support >= 0) {
        // A lane that ends under lanes that go on: the way up is only at a lane's first platform.
        const Solid& so = w.solids[s.support];
        if (so.box.y1 < w.lowestTopAhead - 0.5f && so.box.x1 < w.frontierX - kLaneAheadReach) cost += 1500;
        return cost + w.laneCost[std::clamp(so.lane, 0, 2)];
    }
    if (s.grounded) {
        // On the immune floor, which is gone when the immune period ends: safe only over a
        // floor-lane platform.
        const float cx = s.x + P.boxOffset.x;
        for (int i = 0; i < w.nSolids; ++i) {
            const Solid& so = w.solids[i];
            if (so.lane == 0 && !so.falls && std::fabs(so.box.y1 - w.floorTop) < 0.2f && cx > so.box.x0 - P.halfW &&
                cx < so.box.x1 + P.halfW)
                return cost + w.laneCost[0] + 10;
        }
        return cost + (s.immuneLeft > 60 ? 0.25f : 1.0f) * kPitCost;
    }
    if (feet < w.floorTop - 0.3f) return cost + kPitCost;
    // Below every lane that goes on past what is built: no way back up.
    if (feet < w.lowestTopAhead - 0.3f) return cost + 0.25f * kPitCost;
    const bool canJump = s.counter <= 1 && (s.counter <= 0 || s.energy > P.doubleJumpEnergy || P.noEnergyLimit);
    const bool canGlide = !s.chute && (s.energy > s.chuteCost || P.noEnergyLimit);
    return cost + (canJump || canGlide || s.chute ? 8.0f : 40.0f);
}

// ---------------------------------------------------------------- candidate plans

struct PlanShape {
    uint8_t n;
    Press p[4];
};

constexpr int kMaxTemplates = 64;
constexpr int16_t kWaits[] = {0, 1, 2, 3, 5, 7, 10, 13, 17, 21, 26, 32, 39, 47, 56};

}  // namespace

// ---------------------------------------------------------------- the brain

struct AutoPlayer::Brain {
    World world;
    SimState prefix[kHorizon + 1];
    int prefixEnd = 0;
    PlanShape templates[kMaxTemplates];
    int nTemplates = 0;

    // The plan being carried out: presses at absolute frame numbers (down queued at `at`).
    struct Pending {
        uint8_t btn;
        int64_t at;
    };
    Pending plan[4];
    int planN = 0;
    float planCost = 0;
    int64_t lastSearch = -1000;
    bool futile = false;
    // The action keys: the frames whose decisions queued the last press and its release, and
    // whether the release is still to be queued.
    int64_t pressedAt[kButtons] = {-1000, -1000, -1000, -1000};
    int64_t releasedAt[kButtons] = {-1000, -1000, -1000, -1000};
    bool held[kButtons] = {};
    int64_t backUpAt = -1;

    bool keyFree(int b, int64_t now) const { return !held[b] && releasedAt[b] < now; }

    // What the flags alone do not tell: when the dash and the immune period began.
    int64_t dashStart = -1, immuneStart = -1;
    bool lastDash = false, lastImmune = false;

    // Course objects by their place in the scene's list of clean-up components (which only grows).
    enum class Kind : uint8_t { Unknown, Platform, Spike, Rock, Rotten, Pickup, Ignore };
    struct Entry {
        Kind kind = Kind::Unknown;
        const Collider2D* collider = nullptr;
        bool circle = false;
        const Body2D* body = nullptr;
        const SpriteRenderer* look = nullptr;
        const FallPlatformController* fall = nullptr;
        const SpikeController* spike = nullptr;
        const RockController* rock = nullptr;
        const RottenCandyController* rotten = nullptr;
        float value = 0;
        int pickupKind = 0;  // 1 health cupcake, 2 energy cupcake
    };
    std::vector<Entry> entries;

    const SceneObject* generationPoint = nullptr;
    const Collider2D* deathFloorBox = nullptr;
    const Collider2D* starter = nullptr;
    const BoxCollider2D* immuneBox = nullptr;
    const WaterController* water = nullptr;
    const Collider2D* waterBox = nullptr;
    const Body2D* waterBody = nullptr;
    const EnergyManager* energyManager = nullptr;
    const PhysicsWorld* physics = nullptr;

    Brain() {
        entries.reserve(512);
        auto add = [&](std::initializer_list<Press> ps) {
            PlanShape& t = templates[nTemplates++];
            t.n = 0;
            for (const Press& p : ps) t.p[t.n++] = p;
        };
        add({{kJump, 0}});
        for (int16_t d : {6, 9, 12, 16, 20, 25, 30, 36, 43, 50}) add({{kJump, 0}, {kJump, d}});
        for (int16_t c : {14, 22, 30, 40}) add({{kJump, 0}, {kChute, c}});
        for (int16_t d : {8, 16, 24, 32})
            for (int16_t c : {8, 16, 26}) add({{kJump, 0}, {kJump, d}, {kChute, int16_t(d + c)}});
        for (int16_t d : {6, 14, 24, 34}) add({{kJump, 0}, {kDash, d}});
        for (int16_t d : {12, 24})
            for (int16_t e : {8, 16}) add({{kJump, 0}, {kJump, d}, {kDash, int16_t(d + e)}});
        add({{kDash, 0}});
        add({{kDash, 0}, {kJump, 22}});
        add({{kDash, 0}, {kJump, 28}});
        add({{kDash, 0}, {kJump, 22}, {kJump, 34}});
        add({{kDash, 0}, {kChute, 22}});
        add({{kDrop, 0}});
        for (int16_t d : {10, 20, 30}) add({{kJump, 0}, {kDrop, d}});
        add({{kChute, 0}});
    }

    // ---- observation

    Entry& entry(size_t i, const PlatformDestroyer& d) {
        if (i >= entries.size()) entries.resize(i + 1);
        Entry& e = entries[i];
        if (e.kind != Kind::Unknown) return e;
        const SceneObject& o = d.object();
        e.collider = o.get<Collider2D>();
        if (!e.collider) {
            std::vector<Collider2D*> scratch;  // once per course object, when first seen
            o.getAllInChildren(scratch);
            for (Collider2D* c : scratch)
                if (!c->object().get<DodgeSpikeController>()) {
                    e.collider = c;
                    break;
                }
        }
        if (!e.collider) {
            e.kind = Kind::Ignore;
            return e;
        }
        e.circle = dynamic_cast<const CircleCollider2D*>(e.collider) != nullptr;
        e.body = o.get<Body2D>();
        e.look = o.getInChildren<SpriteRenderer>();
        e.fall = o.get<FallPlatformController>();
        e.spike = o.get<SpikeController>();
        e.rock = o.get<RockController>();
        e.rotten = o.get<RottenCandyController>();
        const std::string& tag = o.tag;
        if (!e.collider->isTrigger())
            e.kind = Kind::Platform;
        else if (tag == "spike" || e.spike)
            e.kind = Kind::Spike;
        else if (tag == "rock" || e.rock)
            e.kind = Kind::Rock;
        else if (tag == "rotten" || e.rotten)
            e.kind = Kind::Rotten;
        else
            classifyPickup(o, e);
        return e;
    }

    static void classifyPickup(const SceneObject& o, Entry& e) {
        struct Worth {
            const char* tag;
            float value;
        };
        static constexpr Worth kPowerups[] = {{"shieldPo", 30}, {"ghostPo", 25},      {"nomanaPo", 25},
                                              {"magnetPo", 12}, {"doublecoinPo", 12}, {"sweetcandyPo", 12}};
        e.kind = Kind::Pickup;
        if (o.nameContains("coinpickup")) {
            e.value = 1.5f;
        } else if (o.tag == "candy") {
            e.value = 2;
        } else if (o.tag == "healthMed") {
            e.pickupKind = 1;
        } else if (o.tag == "energyMed") {
            e.pickupKind = 2;
        } else if (o.nameContains("taffy")) {
            e.value = 4;
        } else {
            e.kind = Kind::Ignore;
            for (const Worth& w : kPowerups)
                if (o.tag == w.tag) {
                    e.kind = Kind::Pickup;
                    e.value = w.value;
                }
        }
    }

    static Box worldBox(const Collider2D& c, bool circle) {
        const SceneObject& o = c.object();
        const Vec3 p = o.position();
        const Vec2 sc = o.worldScale();
        const Vec2 off{c.offset().x * sc.x, c.offset().y * sc.y};
        Vec2 half;
        if (circle) {
            const float r = static_cast<const CircleCollider2D&>(c).radius() * std::max(std::fabs(sc.x), std::fabs(sc.y));
            half = {r, r};
        } else {
            const Vec2 s = static_cast<const BoxCollider2D&>(c).size();
            half = {std::fabs(s.x * sc.x) * 0.5f, std::fabs(s.y * sc.y) * 0.5f};
        }
        const float cx = p.x + off.x, cy = p.y + off.y;
        return {cx - half.x, cy - half.y, cx + half.x, cy + half.y};
    }

    void readParams(const PlayerController& pc, int64_t frame) {
        Params& P = world.P;
        const float dt = P.dt;
        auto frames = [dt](float seconds) { return std::max(1, int(std::lround(seconds / dt))); };
        P.gravity = physics ? physics->gravity().y : -9.81f;
        P.gravityScale = pc.orGravary;
        if (const BoxCollider2D* box = pc.box()) {
            const Vec2 sc = pc.object().worldScale();
            P.halfW = std::fabs(box->size().x * sc.x) * 0.5f;
            P.halfH = std::fabs(box->size().y * sc.y) * 0.5f;
            P.boxOffset = {box->offset().x * sc.x, box->offset().y * sc.y};
        }
        if (pc.groundCheck) {
            const Vec3 g = pc.groundCheck->position(), o = pc.object().position();
            P.probe = {g.x - o.x, g.y - o.y};
        }
        P.moveSpeed = pc.moveSpeed;
        P.jumpForce = pc.jumpForce;
        P.dropForce = pc.dropForce;
        P.dashForce = pc.dashForce;
        P.dashFrames = frames(pc.dashTimeSec);
        P.cooldownFrames = frames(pc.dashCDSec);
        P.immuneFrames = frames(pc.immuneTimeSec);
        P.doubleJumpEnergy = pc.doubleJumpEnergy;
        P.dropEnergy = pc.dropEnergy;
        P.dashEnergy = pc.dashEnergy;
        P.chuteEnergyCode = pc.parachuteEnergyCode;
        P.chuteForce = pc.parachuteForceSG();
        P.maxToDash = pc.maxToDash;
        P.fullEnergy = pc.playerFullEnergy;
        P.noEnergyLimit = pc.nomanaFlag;
        P.shieldCharges = pc.shieldObject && pc.shieldObject->active() ? int(pc.shieldNumberCode) : 0;
        P.energyPerFrame = 0;
        if (energyManager) {
            const float drain = std::max(0.0f, energyManager->rockEffectMp) + std::max(0.0f, energyManager->rottenEffectMp);
            P.energyPerFrame = (drain > 0 ? -drain : energyManager->energyRegen + energyManager->charmMpReg) * dt;
        }
        if (pc.dashFlag && !lastDash) dashStart = frame;
        if (pc.playerTransFlag && !lastImmune) immuneStart = frame;
        lastDash = pc.dashFlag;
        lastImmune = pc.playerTransFlag;
    }

    void addToCells(Box b, int index, int which) {
        const int c0 = cellOf(world, b.x0 - 0.05f), c1 = cellOf(world, b.x1 + 0.05f);
        for (int c = c0; c <= c1; ++c) {
            Cell& cell = world.cells[c];
            uint8_t* list = which == 0 ? cell.solids : which == 1 ? cell.hazards : cell.pickups;
            uint8_t& n = which == 0 ? cell.nSolids : which == 1 ? cell.nHazards : cell.nPickups;
            if (n < kCellCap) list[n++] = uint8_t(index);
        }
    }

    void addSolid(const Box& b, const SceneObject& o, const Collider2D* c, const Entry* e) {
        if (world.nSolids >= kMaxSolids) return;
        Solid& s = world.solids[world.nSolids];
        s = Solid{};
        s.box = b;
        s.collider = c;
        s.lane = o.tag == "Second" ? 2 : o.tag == "First" ? 1 : 0;
        s.droppable = s.lane > 0;
        if (e && e->fall) {
            s.falls = true;
            s.fallAccel = -world.P.gravity * e->fall->fallPlatformGravity;
            s.fallingNow = e->fall->falling && e->body && e->body->type() == BodyType::Dynamic;
            if (s.fallingNow) s.fallVy0 = e->body->velocity().y;
            if (e->fall->falling && !s.fallingNow) return;  // fallen and stopped far below
        }
        addToCells(b, world.nSolids, 0);
        ++world.nSolids;
    }

    int addMover(const Box& b, Vec2 v, float gravityScale) {
        if (world.nMovers >= kMaxMovers) return -1;
        const int m = world.nMovers++;
        const float dt = world.P.dt, g = world.P.gravity * gravityScale;
        float x = 0, y = 0, vy = v.y;
        world.moverDx[m][0] = world.moverDy[m][0] = 0;
        for (int k = 1; k <= kHorizon; ++k) {
            vy += g * dt;
            x += v.x * dt;
            const float bottom = b.y0 + y;
            y += vy * dt;
            if (vy < 0) {
                // Rolls on the platform under it; falls where there is none.
                for (int i = 0; i < world.nSolids; ++i) {
                    const Box& s = world.solids[i].box;
                    if (b.x1 + x > s.x0 && b.x0 + x < s.x1 && bottom >= s.y1 - kSkin && b.y0 + y < s.y1) {
                        y = s.y1 - b.y0;
                        vy = 0;
                        break;
                    }
                }
            }
            world.moverDx[m][k] = x;
            world.moverDy[m][k] = y;
        }
        return m;
    }

    void addHazard(const Box& b, HazardKind kind, float cost, bool lethal, const Body2D* body, const void* id) {
        if (world.nHazards >= kMaxHazards) return;
        Hazard& h = world.hazards[world.nHazards];
        h.id = id;
        h.exact = b;
        h.box = {b.x0 - kHazardPad, b.y0 - kHazardPad, b.x1 + kHazardPad, b.y1 + kHazardPad};
        h.kind = kind;
        h.cost = cost;
        h.lethal = lethal;
        h.mover = -1;
        const Vec2 v = body ? body->velocity() : Vec2{0, 0};
        const bool moves = body && body->type() != BodyType::Static &&
                           (std::fabs(v.x) > 1e-3f || std::fabs(v.y) > 1e-3f || body->gravityScale() != 0);
        if (moves) {
            h.mover = addMover(b, v, body->type() == BodyType::Dynamic ? body->gravityScale() : 0);
            if (h.mover < 0) return;
            world.movingHazards[h.mover] = uint8_t(world.nHazards);
        } else {
            addToCells(h.box, world.nHazards, 1);
        }
        ++world.nHazards;
    }

    void observe(Scene& scene, const PlayerController& pc, int64_t frame) {
        World& w = world;
        readParams(pc, frame);
        const Vec3 p = pc.object().position();
        w.nSolids = w.nHazards = w.nPickups = w.nMovers = 0;
        w.pickupWorth = 0;
        w.gridX0 = std::floor(p.x) - 4.0f;
        for (Cell& c : w.cells) c.nSolids = c.nHazards = c.nPickups = 0;
        w.frontierX = generationPoint ? generationPoint->position().x : p.x + 20;
        const float xMin = w.gridX0, xMax = w.gridX0 + float(kCells);
        if (deathFloorBox && deathFloorBox->enabled()) w.killY = worldBox(*deathFloorBox, false).y1 + 0.5f;
        if (immuneBox) {
            const Box b = worldBox(*immuneBox, false);
            w.floorTop = b.y1;
            w.floorThickness = b.y1 - b.y0;
        }
        if (starter && starter->enabled() && starter->object().active()) {
            const Box b = worldBox(*starter, false);
            if (b.x1 > xMin && b.x0 < xMax) addSolid(b, starter->object(), starter, nullptr);
        }

        // Platforms first (rocks roll on them), then hazards and pickups.
        size_t i = 0;
        for (const PlatformDestroyer* d : scene.all<PlatformDestroyer>()) {
            const size_t index = i++;
            if (!d->active()) continue;
            Entry& e = entry(index, *d);
            if (e.kind != Kind::Platform || !e.collider->enabled()) continue;
            const Box b = worldBox(*e.collider, e.circle);
            if (b.x1 < xMin || b.x0 > xMax) continue;
            addSolid(b, d->object(), e.collider, &e);
        }
        i = 0;
        const float missingHealth = pc.playerFullHealth - pc.currentHealth;
        const float missingEnergy = pc.playerFullEnergy - pc.currentEnergy;
        for (const PlatformDestroyer* d : scene.all<PlatformDestroyer>()) {
            const size_t index = i++;
            if (!d->active()) continue;
            Entry& e = entry(index, *d);
            if (e.kind == Kind::Platform || e.kind == Kind::Ignore || !e.collider->enabled()) continue;
            const Box b = worldBox(*e.collider, e.circle);
            if (b.x1 < xMin - 30 || b.x0 > xMax) continue;
            switch (e.kind) {
                case Kind::Spike:
                    if (e.spike && e.spike->spikeType != 1) break;
                    addHazard(b, HazardKind::Spike, hitCost(e.spike ? e.spike->damageSize : 20, pc), false, e.body, d);
                    break;
                case Kind::Rock:
                    addHazard(b, HazardKind::Rock, hitCost(e.rock ? e.rock->damageSize : 20, pc), false, e.body, d);
                    break;
                case Kind::Rotten:
                    addHazard(b, HazardKind::Rotten, hitCost(e.rotten ? e.rotten->damageSize : 20, pc), false, e.body, d);
                    break;
                case Kind::Pickup: {
                    if (b.x1 < p.x - 2 || w.nPickups >= kMaxPickups) break;
                    if (e.look && e.look->color.a < 0.5f) break;  // already collected
                    float value = e.value;
                    if (e.pickupKind == 1) value = 4 + 0.6f * missingHealth;
                    if (e.pickupKind == 2) value = 3 + 0.3f * missingEnergy;
                    w.pickups[w.nPickups].box = b;
                    w.pickups[w.nPickups].value = value;
                    w.pickupWorth += std::max(0.0f, value);
                    addToCells(b, w.nPickups, 2);
                    ++w.nPickups;
                    break;
                }
                default: break;
            }
        }
        w.lowestTopAhead = -1e9f;
        float lowest = 1e9f;
        for (int k = 0; k < w.nSolids; ++k)
            if (!w.solids[k].fallingNow && w.solids[k].box.x1 > w.frontierX - kLaneAheadReach)
                lowest = std::min(lowest, w.solids[k].box.y1);
        if (lowest < 1e8f) w.lowestTopAhead = lowest;
        if (water && water->object().active() && waterBox && waterBox->enabled()) {
            const Box b = worldBox(*waterBox, waterBox->object().get<CircleCollider2D>() != nullptr);
            addHazard(b, HazardKind::Water, 0, true, waterBody, water);
        }
    }

    // What a hit costs a plan; one that would take the last health costs half a death.
    static float hitCost(float damage, const PlayerController& pc) {
        if (damage >= pc.currentHealth) return kDeadCost * 0.5f;
        return 5000.0f + 150.0f * std::max(0.0f, damage);
    }

    // ---- touches of hazards as they happen, counted by the player itself whatever the hit does

    const void* touching[2][8] = {};
    int nTouching[2] = {0, 0};
    int touchSide = 0;

    // Returns how many hazards the character began to touch this frame while it could be hurt.
    int newTouches(const SimState& s, bool vulnerable) {
        const Simulator sim(world);
        const Box c = sim.charBox(s);
        const int prev = touchSide, cur = 1 - touchSide;
        touchSide = cur;
        nTouching[cur] = 0;
        int fresh = 0;
        for (int h = 0; h < world.nHazards && nTouching[cur] < 8; ++h) {
            if (!overlaps(c, world.hazards[h].exact)) continue;
            const void* id = world.hazards[h].id;
            touching[cur][nTouching[cur]++] = id;
            bool before = false;
            for (int j = 0; j < nTouching[prev]; ++j) before = before || touching[prev][j] == id;
            if (!before && vulnerable) ++fresh;
        }
        return fresh;
    }

    // ---- the character now, as a simulation state

    SimState initialState(const PlayerController& pc, int64_t frame) const {
        const Params& P = world.P;
        SimState s;
        const Vec3 p = pc.object().position();
        const Body2D* body = pc.body();
        const Vec2 v = body ? body->velocity() : Vec2{0, 0};
        s.x = p.x;
        s.y = p.y;
        s.vx = v.x;
        s.vy = v.y;
        s.gs = body ? body->gravityScale() : P.gravityScale;
        s.grounded = pc.grounded;
        s.counter = pc.canDoubleJump;
        s.dashLeft = pc.dashFlag ? std::max(1, P.dashFrames - int(frame - dashStart)) : 0;
        s.cdLeft = pc.dashCDFlag ? std::max(1, int(std::ceil(pc.dashCDSecTimer / P.dt))) : 0;
        s.chute = pc.parachuteFlag;
        s.chuteCost = pc.parachuteEnergy;
        s.energy = pc.currentEnergy;
        s.health = pc.currentHealth;
        s.dropAvail = pc.dropBtn ? pc.dropBtn->interactable() : true;
        s.immuneLeft = pc.playerTransFlag ? std::max(0, P.immuneFrames - int(frame - immuneStart) - kImmuneMargin) : 0;
        s.boxOn = pc.box() ? pc.box()->enabled() : true;
        for (int b = 0; b < kButtons; ++b) {
            s.pressedAt[b] = int16_t(std::clamp<int64_t>(pressedAt[b] - frame, -100, 30000));
            s.releasedAt[b] = int16_t(std::clamp<int64_t>(releasedAt[b] - frame, -100, 30000));
        }
        s.support = -1;
        for (int i = 0; i < world.nSolids; ++i)
            if (world.solids[i].collider && world.solids[i].collider == pc.platformDropCollider) {
                const Box& b = world.solids[i].box;
                const float fx = s.x + P.probe.x, fy = s.y + P.probe.y;
                if (fx > b.x0 - kProbe && fx < b.x1 + kProbe && std::fabs(fy - b.y1) <= kProbe) s.support = i;
            }
        // Hazards touched right now are contacts that have already begun.
        Simulator sim(world);
        const Box c = sim.charBox(s);
        for (int h = 0; h < world.nHazards; ++h)
            if (overlaps(c, sim.hazardBox(h, 0))) s.hazOverlap |= uint64_t(1) << h;
        return s;
    }

    // ---- planning

    // Simulates the reflexes alone from now, keeping every state for the searches to start from.
    float simulatePrefix(const SimState& start) {
        Simulator sim(world);
        prefix[0] = start;
        SimState s = start;
        sim.run(s, kHorizon, nullptr, 0, prefix);
        prefixEnd = s.frame;
        return costOf(world, s, 0);
    }

    float simulate(int from, const Press* ps, int n, float bound = std::numeric_limits<float>::infinity()) const {
        Simulator sim(world);
        SimState s = prefix[from];
        sim.run(s, kHorizon, ps, n, nullptr, bound);
        return s.pruned ? std::numeric_limits<float>::infinity() : costOf(world, s, n);
    }

    // The plan being carried out, simulated again from now.
    float validate(int64_t now) const {
        Press ps[4];
        for (int i = 0; i < planN; ++i) ps[i] = {plan[i].btn, int16_t(plan[i].at - now)};
        return simulate(0, ps, planN);
    }

    bool usable(const PlanShape& t, const SimState& s, int w) const {
        const Params& P = world.P;
        const bool free = P.noEnergyLimit;
        for (int i = 0; i < t.n; ++i) {
            const Press& p = t.p[i];
            if (w + p.at <= s.releasedAt[p.btn]) return false;
            switch (p.btn) {
                case kDash:
                    if (s.cdLeft > p.at + 1 || !(s.energy > P.dashEnergy || free) || s.y <= P.maxToDash) return false;
                    break;
                case kDrop:
                    if (i == 0 && s.grounded && !(s.support >= 0 && world.solids[s.support].droppable)) return false;
                    break;
                case kChute:
                    if (i == 0 && s.grounded) return false;
                    if (!(s.energy > s.chuteCost || free)) return false;
                    break;
                case kJump:
                    if (i > 0 && !(s.energy > P.doubleJumpEnergy || free)) return false;
                    break;
                default: break;
            }
        }
        return true;
    }

    // Tries every plan shape after every wait (only acting now when `quick`); returns the cheapest,
    // or n = 0 when nothing beats `incumbent`.
    float search(float incumbent, bool quick, Press* best, int& bestN) const {
        float bestCost = incumbent;
        bestN = 0;
        for (int16_t w : kWaits) {
            if (quick && w > 0) break;
            if (w >= prefixEnd) break;
            const SimState& s = prefix[w];
            if (s.dead) break;
            for (int t = 0; t < nTemplates; ++t) {
                const PlanShape& tp = templates[t];
                if (!usable(tp, s, w)) continue;
                Press ps[4];
                for (int i = 0; i < tp.n; ++i) ps[i] = {tp.p[i].btn, int16_t(tp.p[i].at + w)};
                const float c = simulate(w, ps, tp.n, bestCost);
                if (c < bestCost - 0.01f) {
                    bestCost = c;
                    bestN = tp.n;
                    std::copy(ps, ps + tp.n, best);
                }
            }
        }
        return bestCost;
    }
};

// ---------------------------------------------------------------- the component

AutoPlayer::AutoPlayer() = default;
AutoPlayer::~AutoPlayer() = default;

void AutoPlayer::wake() {
    brain_ = std::make_unique<Brain>();
    endedRunSeconds.reserve(256);
    fallRunSeconds.reserve(256);
    clickRefusal_.reserve(256);
}

void AutoPlayer::sceneStart() {
    Scene& s = scene();
    player_ = s.require("PlayerController").get<PlayerController>();
    gameManager_ = s.require("GameManager").get<GameManager>();
    if (SceneObject* o = s.find("RevivalMenu")) revivalMenu_ = o->get<RevivalMenu>();
    if (SceneObject* o = s.find("loadingUI")) loadingUI_ = o;
    if (SceneObject* o = s.find("AdsManager")) ads_ = o->get<AdsManager>();
    if (SceneObject* o = s.find("FreeRewardMenu")) freeReward_ = o->get<FreeRewardMenu>();
    if (SceneObject* o = s.find("GameManagerTut")) tutorial_ = o->get<GameManagerTut>();
    clicks_ = s.service<ClickService>();

    Brain& b = *brain_;
    b.physics = s.service<PhysicsWorld>();
    b.generationPoint = s.find("PlatformGenerationPoint");
    if (SceneObject* o = s.find("DeathFloor")) b.deathFloorBox = o->get<Collider2D>();
    if (SceneObject* o = s.find("StarterPlatform")) b.starter = o->get<Collider2D>();
    if (player_->immuneFloor) b.immuneBox = player_->immuneFloor->get<BoxCollider2D>();
    if (SceneObject* o = s.find("WaterController")) {
        b.water = o->get<WaterController>();
        b.waterBox = o->get<Collider2D>();
        b.waterBody = o->get<Body2D>();
    }
    if (SceneObject* o = s.find("EnergyManager")) b.energyManager = o->get<EnergyManager>();
}

void AutoPlayer::afterUpdate() {
    releaseDueKeys();
    const bool running = player_->runningSG();
    keepScore(running);
    if (running && handsOffSeconds > 0) {
        handsOffSeconds = std::max(0.0, handsOffSeconds - double(scene().time().deltaTime));
        releaseAllKeys();
    } else if (running) {
        play();
    } else {
        takeScreens();
    }
}

// ---------------------------------------------------------------- keeping score

void AutoPlayer::keepScore(bool running) {
    const double dt = scene().time().deltaTime;
    const bool dead = player_->spikeDeath;
    if (running && !wasRunning_) {
        if (!inRun_) {
            inRun_ = true;
            ++runsStarted;
            runSeconds = 0;
        } else if (wasDead_) {
            ++revives;
        }
        lifeSeconds = 0;
        wasDead_ = false;
        expectRevive_ = false;
        fellThisLife_ = false;
        offerSince_ = -1;
        lastHealth_ = player_->currentHealth;
    }
    if (running) {
        runSeconds += dt;
        lifeSeconds += dt;
        longestRunSeconds = std::max(longestRunSeconds, runSeconds);
        if (player_->currentHealth < lastHealth_ - 1) ++hazardHits;
        lastHealth_ = player_->currentHealth;
        const Brain& b = *brain_;
        if (!fellThisLife_ && player_->object().position().y < b.world.floorTop - 2.5f) {
            fellThisLife_ = true;
            ++courseFalls;
            fallRunSeconds.push_back(float(runSeconds));
        }
    }
    if (dead && !wasDead_ && inRun_) {
        wasDead_ = true;
        ++deaths;
        lifeSeconds = 0;
        // The first death of a run is offered a free revive, if the offer has its button.
        expectRevive_ = gameManager_->freeReviveStillFlag && anyButtonBound("RevivalMenu.freeReviveBtn");
        if (!expectRevive_) endRun();
    }
    // The run was closed without a death (from the pause screen) or the course was reset.
    if (inRun_ && !running && !dead && !wasDead_ && gameManager_->shopRunManager && gameManager_->mainMenu) {
        const SceneObject* boost = gameManager_->shopRunManager->ShopRunUI;
        const SceneObject* title = gameManager_->mainMenu->mainUI;
        if ((boost && boost->active()) || (title && title->active())) endRun();
    }
    wasRunning_ = running;
}

void AutoPlayer::endRun() {
    if (!inRun_) return;
    inRun_ = false;
    ++runsEnded;
    endedRunSeconds.push_back(float(runSeconds));
    handsOffSeconds = 0;  // letting go lasts for the run it was asked in
}

// ---------------------------------------------------------------- keys

void AutoPlayer::tapKey(int32_t keyCode) {
    Brain& b = *brain_;
    if (b.backUpAt >= 0) return;
    scene().input().queueKey(keyCode, true);
    b.backUpAt = scene().time().frameCount + kHold;
}

void AutoPlayer::releaseDueKeys() {
    Brain& b = *brain_;
    const int64_t now = scene().time().frameCount;
    for (int i = 0; i < kButtons; ++i)
        if (b.held[i] && b.releasedAt[i] <= now) {
            scene().input().queueKey(kActionKeys[i], false);
            b.held[i] = false;
        }
    if (b.backUpAt >= 0 && b.backUpAt <= now) {
        scene().input().queueKey(kBackKey, false);
        b.backUpAt = -1;
    }
}

void AutoPlayer::releaseAllKeys() {
    Brain& b = *brain_;
    const int64_t now = scene().time().frameCount;
    for (int i = 0; i < kButtons; ++i)
        if (b.held[i]) {
            scene().input().queueKey(kActionKeys[i], false);
            b.held[i] = false;
            b.releasedAt[i] = now;
        }
    b.planN = 0;
}

// ---------------------------------------------------------------- playing

void AutoPlayer::play() {
    Brain& b = *brain_;
    const int64_t now = scene().time().frameCount;
    if (scene().time().timeScale <= 0) return;
    if (player_->ghostFlag) {
        flyAsGhost();
        return;
    }
    if (b.held[kJump] && b.releasedAt[kJump] == kHeldOn) {  // still held from the ghost's climb
        scene().input().queueKey(kActionKeys[kJump], false);
        b.held[kJump] = false;
        b.releasedAt[kJump] = now;
    }
    b.observe(scene(), *player_, now);
    const SimState start = b.initialState(*player_, now);
    hazardTouches += b.newTouches(start, start.boxOn && !player_->playerTransFlag);
    const float noopCost = b.simulatePrefix(start);

    float current = noopCost;
    if (b.planN > 0) current = b.validate(now);
    // Search again when the plan got worse, when the reflexes alone lead to harm, and now and then
    // anyway as the course ahead is built; a search that found no way out is repeated less often.
    const int64_t since = now - b.lastSearch;
    bool full, quick;
    if (b.planN > 0) {
        const bool soon = b.plan[0].at - now <= 2;
        full = current > b.planCost + 30;
        quick = !soon && since >= 6;
    } else {
        full = noopCost > 400 && since >= (b.futile ? 6 : 1);
        quick = since >= 15;
    }
    if (full || quick) {
        Press best[4];
        int n = 0;
        const float c = b.search(b.planN > 0 ? std::min(noopCost, current) : noopCost, !full, best, n);
        ++searches;
        b.lastSearch = now;
        b.futile = n == 0 && c > 400;
        if (n > 0) {
            b.planN = n;
            for (int i = 0; i < n; ++i) b.plan[i] = {best[i].btn, now + best[i].at};
            b.planCost = c;
        } else if (b.planN == 0 || noopCost <= current) {
            b.planN = 0;
            b.planCost = noopCost;
        } else {
            b.planCost = current;
        }
    }

    // This frame's presses, decided exactly as the simulation decides them.
    Press ps[4];
    for (int i = 0; i < b.planN; ++i) ps[i] = {b.plan[i].btn, int16_t(b.plan[i].at - now)};
    SimState s = start;
    const unsigned pressed = Simulator(b.world).decide(s, ps, b.planN);
    for (int i = 0; i < kButtons; ++i)
        if (pressed & (1u << i)) {
            scene().input().queueKey(kActionKeys[i], true);
            b.pressedAt[i] = now;
            b.releasedAt[i] = now + kHold;
            b.held[i] = true;
        }
    int keep = 0;
    for (int i = 0; i < b.planN; ++i)
        if (!((s.planDone >> i) & 1)) b.plan[keep++] = b.plan[i];
    b.planN = keep;
}

// A ghost flies through everything and ignores hazards; holding jump makes it climb. It climbs to the
// top of its range, from where every lane can be reached once it turns back into a runner.
void AutoPlayer::flyAsGhost() {
    Brain& b = *brain_;
    const int64_t now = scene().time().frameCount;
    b.planN = 0;
    const float top = player_->maxForGhost ? player_->maxForGhost->position().y - 0.3f : 1e9f;
    const bool climb = player_->object().position().y < top;
    if (climb && b.keyFree(kJump, now)) {
        scene().input().queueKey(kActionKeys[kJump], true);
        b.held[kJump] = true;
        b.pressedAt[kJump] = now;
        b.releasedAt[kJump] = kHeldOn;
    } else if (!climb && b.held[kJump] && b.releasedAt[kJump] == kHeldOn) {
        scene().input().queueKey(kActionKeys[kJump], false);
        b.held[kJump] = false;
        b.releasedAt[kJump] = now;
    }
}

// ---------------------------------------------------------------- screens between runs

UiButton* AutoPlayer::usableButton(const char* handler) const {
    for (UiButton* b : scene().all<UiButton>())
        if (b->onClick.named(handler) && b->object().active() && b->interactable()) return b;
    return nullptr;
}

bool AutoPlayer::anyButtonBound(const char* handler) const {
    for (UiButton* b : scene().all<UiButton>())
        if (b->onClick.named(handler)) return true;
    return false;
}

bool AutoPlayer::clickButton(const char* handler) {
    if (!clicks_ || !usableButton(handler)) return false;
    return clicks_->click(handler, clickRefusal_);
}

// On the boost panel: one boost for the coming run when the coins are there, a different kind
// each run, so that long play starts runs with every boost.
bool AutoPlayer::buyBoost() {
    ShopRunManager* shop = gameManager_->shopRunManager;
    if (!clicks_ || !shop || !shop->ShopRunUI || !shop->ShopRunUI->active() || boostPanelRun_ == runsStarted)
        return false;
    boostPanelRun_ = runsStarted;
    const int kind = runsStarted % ShopRunManager::kBoosts;
    if (gameManager_->scoreManager->totalCoinCountSG() < float(shop->powerupCost[size_t(kind)])) return false;
    char target[48];
    std::snprintf(target, sizeof target, "ShopRunManager.buyBeforeRun %d", kind);
    if (!clicks_->click(target, clickRefusal_)) return false;
    ++boostsBought;
    return true;
}

// A free gift is still to be had today and a video for it is ready.
bool AutoPlayer::giftWaiting() const {
    if (!freeReward_) return false;
    const int step = freeReward_->dailyRewardNumber;
    if (step < 0 || step >= FreeRewardMenu::kRewards || size_t(step) >= freeReward_->watchVideoBtns.size()) return false;
    const SceneObject* watch = freeReward_->watchVideoBtns[size_t(step)];
    const UiButton* b = watch ? watch->get<UiButton>() : nullptr;
    return b && b->interactable();
}

void AutoPlayer::pressKey(int32_t keyCode) {
    Brain& b = *brain_;
    for (int i = 0; i < kButtons; ++i)
        if (kActionKeys[i] == keyCode && b.keyFree(i, scene().time().frameCount)) {
            scene().input().queueKey(keyCode, true);
            b.held[i] = true;
            b.pressedAt[i] = scene().time().frameCount;
            b.releasedAt[i] = b.pressedAt[i] + kHold;
        }
}

// The tutorial, as a player takes it: carry on when it is paused, start it from its start screen,
// and while a lesson's card is up, press what the lesson lights up: the button with the glowing
// ring, by the key on its cap. The last card's way on leads to the title screen.
bool AutoPlayer::takeTutorial() {
    if (!tutorial_ || !tutorial_->tutorialAll || !tutorial_->tutorialAll->active()) return false;
    if (clickButton("TutorialPauseMenu.resumeBtn") || clickButton("TutorialMenu.startBtn")) return true;
    if (tutorial_->finishDialog && tutorial_->finishDialog->active()) {
        clickButton("TutorialPauseMenu.exitBtn");
        return true;
    }
    bool lessonOpen = false;
    for (const SceneObject* d : tutorial_->dialogs()) lessonOpen = lessonOpen || (d && d->active());
    if (!lessonOpen) return true;
    for (const SceneObject* hint : {tutorial_->jumpPS, tutorial_->dropPS, tutorial_->dashPS, tutorial_->parachutePS}) {
        if (!hint || !hint->active() || !hint->parent()) continue;
        const UiButton* button = hint->parent()->get<UiButton>();
        const UiText* cap = hint->parent()->getInChildren<UiText>();
        if (!button || !button->interactable() || !cap) continue;
        if (const auto key = keyCodeFromName(cap->text())) pressKey(*key);
        return true;
    }
    return true;
}

void AutoPlayer::takeScreens() {
    releaseAllKeys();
    const int64_t now = scene().time().frameCount;
    if (now < nextScreenTick_) return;
    nextScreenTick_ = now + 15;  // a quarter of a second between looks, as a person would
    if (loadingUI_ && loadingUI_->active()) return;
    if (ads_ && ads_->videoShowing()) return;  // it covers the screens: watched to the end
    if (player_->spikeDeath && !(revivalMenu_ && revivalMenu_->revivalUI && revivalMenu_->revivalUI->active()))
        return;  // the death plays out before the offer opens

    const bool offer = revivalMenu_ && revivalMenu_->revivalUI && revivalMenu_->revivalUI->active();
    if (offer) {
        if (offerSince_ < 0) offerSince_ = now;
        if (clickButton("RevivalMenu.freeReviveBtn")) return;
        // No free revive: this death ends the run.
        if (now - offerSince_ >= 30 && expectRevive_) {
            expectRevive_ = false;
            endRun();
        }
        if (!expectRevive_ || now - offerSince_ >= 30) {
            if (clickButton("RevivalMenu.exitBtn")) return;
            // The offer's back key leaves it too.
            if (now >= nextEscape_) {
                tapKey(kBackKey);
                nextEscape_ = now + 90;
            }
        }
        return;
    }
    offerSince_ = -1;
    if (takeTutorial()) return;
    if (buyBoost()) return;
    // Videos while they are ready: the congratulation panel closed first, then a free gift on
    // its screen, the run's coins doubled on the end-of-run screen, and the way to the gifts
    // (home, then the title screen's door) while one is still to be had today.
    static constexpr const char* kVideoDoors[] = {
        "CongRewardMenu.exitBtn",
        "FreeRewardMenu.watchVideoClick",
        "DeathMenu.doubleCoinAd",
    };
    for (const char* door : kVideoDoors)
        if (clickButton(door)) return;
    if (giftWaiting() && !(freeReward_->freeRewardUI && freeReward_->freeRewardUI->active()) &&
        (clickButton("DeathMenu.exitGame") || clickButton("ScoreManager.FreeRewardBtn")))
        return;
    static constexpr const char* kDoors[] = {
        "FreeRewardMenu.exitBtn",     // the free gifts, once no video is ready
        "DeathMenu.restartGame",      // end-of-run screen: run again
        "ShopRunManager.runBtn",      // boost screen: go
        "CustomizeMenu.exitBtn",      // opened once after the first tutorial
        "MissionManager.getMissions 0",       // a mission reward panel: take the coins
        "MissionManager.getMissionDaily 0",
        "MissionManager.openGetMissionUI",    // title screen: collect finished missions first
        "MissionManager.openGetDailyMissionUI",
        "MainMenu.runButton",         // title screen
        "PauseMenu.resumeGame",       // paused from outside: carry on
    };
    for (const char* door : kDoors)
        if (clickButton(door)) return;
}

// ---------------------------------------------------------------- dump

void AutoPlayer::fields(Fields& f) {
    f("runsStarted", runsStarted);
    f("deaths", deaths);
    f("revives", revives);
    f("runsEnded", runsEnded);
    f("hazardHits", hazardHits);
    f("hazardTouches", hazardTouches);
    f("courseFalls", courseFalls);
    f("runSeconds", runSeconds);
    f("lifeSeconds", lifeSeconds);
    f("longestRunSeconds", longestRunSeconds);
    f("endedRunSeconds", endedRunSeconds);
    f("fallRunSeconds", fallRunSeconds);
    f("searches", searches);
    f("boostsBought", boostsBought);
    f("handsOffSeconds", handsOffSeconds);
}

}  // namespace lm
