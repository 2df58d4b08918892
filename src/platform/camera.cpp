#include "platform/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lm {

float Camera::viewHalfHeight() const {
    if (minViewWidth > 0 && aspect > 0) return std::max(orthoSize, minViewWidth / (2 * aspect));
    return orthoSize;
}

Vec3 Camera::worldToViewport(Vec3 world) const {
    // Game logic (the visibility test) sees the camera where its object is; shake is not included.
    Vec3 c = object().position();
    float hw = halfWidth(), hh = viewHalfHeight();
    float x = hw != 0 ? (world.x - c.x) / (2 * hw) + 0.5f : 0.5f;
    float y = hh != 0 ? (world.y - c.y) / (2 * hh) + 0.5f : 0.5f;
    return {x, y, world.z - c.z};
}

namespace {

// A gradient in [-1, 1] for a lattice point, from an integer hash.
float latticeGradient(int32_t i, uint32_t axis) {
    uint32_t h = uint32_t(i) * 0x9E3779B1u ^ (axis + 1) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h & 0xFFFFFF) / float(0x7FFFFF) - 1.0f;
}

// Smooth one-dimensional gradient noise, roughly in [-1, 1], zero at whole numbers.
float wobble(double x, uint32_t axis) {
    double cell = std::floor(x);
    float f = float(x - cell);
    int32_t i = int32_t(cell);
    float a = latticeGradient(i, axis) * f;
    float b = latticeGradient(i + 1, axis) * (f - 1);
    float fade = f * f * f * (f * (f * 6 - 15) + 10);
    return 2.0f * lerp(a, b, fade);
}

}  // namespace

void CameraShaker::shakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
    magnitude_ = magnitude > 0 ? magnitude : 0;
    roughness_ = roughness > 0 ? roughness : 0;
    fadeIn_ = fadeInTime > 0 ? fadeInTime : 0;
    fadeOut_ = fadeOutTime > 0 ? fadeOutTime : 0;
    // A new shake takes over from the current one at its present strength, so the picture never jumps.
    phase_ = fadeIn_ > 0 && level_ < 1 ? Phase::FadeIn : Phase::FadeOut;
    if (phase_ == Phase::FadeOut && fadeIn_ <= 0) level_ = 1;
    // Every shake wobbles along its own stretch of the noise; the sequence is the same each session.
    ++shakes_;
    seed_ = float(shakes_) * 61.37f;
    t_ = 0;
}

void CameraShaker::update(float dt) {
    if (phase_ == Phase::Idle) return;
    if (!camera) camera = object().get<Camera>();
    t_ += dt;
    if (phase_ == Phase::FadeIn) {
        level_ += dt / fadeIn_;
        if (level_ >= 1) {
            level_ = 1;
            phase_ = Phase::FadeOut;
        }
    } else {
        level_ = fadeOut_ > 0 ? level_ - dt / fadeOut_ : 0;
        if (level_ <= 0) {
            stop();
            return;
        }
    }
    if (!camera) return;
    double p = double(seed_) + double(t_) * roughness_;
    float amplitude = magnitude_ * level_ * offsetPerMagnitude;
    camera->shakeOffset = {wobble(p, 0) * amplitude, wobble(p, 1) * amplitude};
}

void CameraShaker::activeChanged(bool nowActive) {
    if (!nowActive) stop();
}

void CameraShaker::stop() {
    phase_ = Phase::Idle;
    level_ = 0;
    if (camera) camera->shakeOffset = {};
}

}  // namespace lm
