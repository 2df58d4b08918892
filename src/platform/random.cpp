#include "platform/random.h"

namespace lm {

// PCG32 (XSH RR): small, fast and the same on every machine, unlike the standard distributions.
void Random::reseed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    nextU32();
    state_ += seed + 0x853c49e6748fea9bULL;
    nextU32();
}

uint32_t Random::nextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::rangeInt(int a, int b) {
    if (b <= a) return a;
    uint64_t span = uint64_t(int64_t(b) - int64_t(a));
    // Multiply-shift maps 32 random bits onto the span without modulo bias worth noticing.
    uint64_t r = (uint64_t(nextU32()) * span) >> 32;
    return int(int64_t(a) + int64_t(r));
}

float Random::value() { return float(double(nextU32()) / 4294967295.0); }

float Random::rangeFloat(float a, float b) {
    float v = a + (b - a) * value();
    // Rounding can step a hair past an end; keep draws inside the closed interval.
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace lm
