#pragma once
// The one seeded generator behind every random draw of the game, so a seed repeats a session.
#include <cstdint>

namespace lm {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t nextU32();
    // Uniform integer from a up to but not including b; a when b <= a.
    int rangeInt(int a, int b);
    // Uniform float between a and b, both included.
    float rangeFloat(float a, float b);
    // Uniform in [0, 1].
    float value();

private:
    uint64_t state_ = 0, inc_ = 0;
};

}  // namespace lm
