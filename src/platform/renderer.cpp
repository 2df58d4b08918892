#include "platform/renderer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/art_library.h"
#include "platform/camera.h"

namespace lm {

namespace {
uint8_t channel(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

// Insertion sort by a key: stable and without the scratch memory std::stable_sort takes, for
// the few cameras and overlays sorted every frame.
template <class T, class Key>
void sortStable(std::vector<T*>& v, Key key) {
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && key(v[j]) < key(v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

// Multiplies a colour into every pixel; takes the surface and returns its replacement.
SDL_Surface* tinted(SDL_Surface* surface, Color tint) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    const uint32_t mul[4] = {channel(tint.r), channel(tint.g), channel(tint.b), channel(tint.a)};
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        uint8_t* p = static_cast<uint8_t*>(rgba->pixels) + ptrdiff_t(y) * rgba->pitch;
        for (int x = 0; x < rgba->w * 4; ++x) p[x] = uint8_t((uint32_t(p[x]) * mul[x & 3] + 127) / 255);
    }
    SDL_UnlockSurface(rgba);
    return rgba;
}

// The pixel layout of the picture (8-bit alpha, red, green, blue): copies from textures of the
// same layout take the fastest blending loops.
SDL_Surface* inDrawingFormat(SDL_Surface* surface) {
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

// The surface stretched (bilinearly) to w x h, as the software renderer would stretch it when
// drawing. Art rasterises in its own proportions; an image shown in a box of others (a fill bar
// across its frame) gets a texture of the box's size once, so drawing it is a plain copy: a
// stretched copy with blending makes the software renderer build a scratch surface every time.
SDL_Surface* stretched(SDL_Surface* surface, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, surface->format->format);
    if (out && SDL_SoftStretchLinear(surface, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    if (!out) return surface;
    SDL_FreeSurface(surface);
    return out;
}

// ---- the software compositor's pixel loops
//
// Sprites are kept as premultiplied 0xAARRGGBB; the picture is 0x..RRGGBB. A pixel over the
// picture: d = s + d * (255 - alpha of s) / 255, each channel. A colour multiplies each channel of
// the premultiplied pixel (the colour's own channels times its alpha, and its alpha). x / 255 is
// taken as (x + 128 + ((x + 128) >> 8)) >> 8, exact for every product of two bytes.

uint32_t div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

uint32_t over(uint32_t s, uint32_t d) {
    const uint32_t ia = 255 - (s >> 24);
    const uint32_t rb = (d & 0xFF00FF) * ia + 0x800080;
    const uint32_t g = (d & 0x00FF00) * ia + 0x008000;
    return (s & 0xFFFFFF) + ((((rb >> 8) & 0xFF00FF) + rb) >> 8 & 0xFF00FF) + ((((g >> 8) & 0x00FF00) + g) >> 8 & 0x00FF00);
}

uint32_t tintPixel(uint32_t s, const uint16_t* k) {
    return div255((s & 0xFF) * k[0]) | div255((s >> 8 & 0xFF) * k[1]) << 8 | div255((s >> 16 & 0xFF) * k[2]) << 16 |
           div255((s >> 24) * k[3]) << 24;
}

// Interface images are blended as SDL's software renderer blends a texture of straight-alpha
// 0xAARRGGBB pixels onto 0x..RRGGBB ones, to the bit. Without colour modulation each channel is
// (s * a >> 8) + (d * (255 - a) >> 8), s where a is 255 and d where it is 0. With modulation by the
// colour's channels m and alpha ma: s' = s * m / 255 and a' = a * ma / 255, then s' * a' / 255 +
// d * (255 - a') / 255, every division rounding down.
uint32_t imagePixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, ia = 255 - a;
    if (a == 255) return s;
    if (a == 0) return d;
    return ((((s & 0xFF00FF) * a) >> 8 & 0xFF00FF) + (((d & 0xFF00FF) * ia) >> 8 & 0xFF00FF)) |
           ((((s & 0x00FF00) * a) >> 8 & 0x00FF00) + (((d & 0x00FF00) * ia) >> 8 & 0x00FF00));
}

// m: the colour's blue, green, red and alpha.
uint32_t imagePixelModulated(uint32_t s, uint32_t d, const uint16_t* m) {
    const uint32_t a = (s >> 24) * m[3] / 255, ia = 255 - a;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
        out |= ((s >> (8 * c) & 0xFF) * m[c] / 255 * a / 255 + (d >> (8 * c) & 0xFF) * ia / 255) << (8 * c);
    return out;
}

// A colour box is blended as SDL's software renderer fills a rectangle with blending: the colour
// premultiplied (p = c * a / 255), then each channel p + d * (255 - a) / 255, both rounded down.
// p: blue, green, red and a spare byte; ia = 255 - a.
uint32_t fillPixel(uint32_t d, const uint16_t* p, uint32_t ia) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= ((d >> (8 * c) & 0xFF) * ia / 255 + p[c]) << (8 * c);
    return out;
}

#if defined(__GNUC__)
// Four pixels at a time with the compiler's vector types, in 16-bit lanes (SSE2 on x86-64, NEON
// on ARM): widening, the alpha of each pixel spread over its lanes, and narrowing are plain
// interleaves and word shuffles there.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words8 = uint16_t __attribute__((vector_size(16)));

#if defined(__clang__)
#define LM_SHUFFLE2(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#define LM_SHUFFLE1(a, ...) __builtin_shufflevector(a, a, __VA_ARGS__)
#else
#define LM_SHUFFLE2(a, b, ...) __builtin_shuffle(a, b, Bytes16{__VA_ARGS__})
#define LM_SHUFFLE1(a, ...) __builtin_shuffle(a, Words8{__VA_ARGS__})
#endif

Words8 divide255(Words8 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
Words8 lowHalf(Bytes16 v) {
    return (Words8)LM_SHUFFLE2(v, Bytes16{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
Words8 highHalf(Bytes16 v) {
    return (Words8)LM_SHUFFLE2(v, Bytes16{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
Bytes16 narrow(Words8 lo, Words8 hi) {
    return LM_SHUFFLE2((Bytes16)lo, (Bytes16)hi, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
}
// Two premultiplied pixels s over two pixels d.
Words8 overPair(Words8 d, Words8 s) { return divide255(d * (255 - LM_SHUFFLE1(s, 3, 3, 3, 3, 7, 7, 7, 7))) + s; }
// x / 255 rounded down, exact for every x up to 255 * 255.
Words8 floor255(Words8 x) { return (x + 1 + (x >> 8)) >> 8; }
Words8 alphaOf(Words8 pair) { return LM_SHUFFLE1(pair, 3, 3, 3, 3, 7, 7, 7, 7); }
// Two image pixels s over two pixels d, as imagePixel; with modulation k (blue, green, red, alpha
// twice), as imagePixelModulated.
Words8 imagePair(Words8 d, Words8 s) {
    const Words8 a = alphaOf(s);
    const Words8 mixed = ((s * a) >> 8) + ((d * (255 - a)) >> 8);
    const auto opaque = (Words8)(a == 255), clear = (Words8)(a == 0);
    return (s & opaque) | (d & clear) | (mixed & ~(opaque | clear));
}
Words8 imagePairModulated(Words8 d, Words8 s, Words8 k) {
    const Words8 m = floor255(s * k), a = alphaOf(m);
    return floor255(m * a) + floor255(d * (255 - a));
}

#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target("avx2"))) void imageSpanWide(uint32_t* d, const uint32_t* s, int n);
__attribute__((target("avx2"))) void imageSpanModulatedWide(uint32_t* d, const uint32_t* s, int n, const uint16_t* m);
bool wideVectors();
#endif

// n image pixels over d (see imagePixel): four at a time (eight with AVX2), runs of opaque or
// clear ones copied or skipped whole.
void imageSpan(uint32_t* d, const uint32_t* s, int n) {
#if defined(__x86_64__) && !defined(__clang__)
    if (wideVectors()) return imageSpanWide(d, s, n);
#endif
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint32_t all = s[i] & s[i + 1] & s[i + 2] & s[i + 3], any = s[i] | s[i + 1] | s[i + 2] | s[i + 3];
        if (all >> 24 == 255) {
            std::memcpy(d + i, s + i, 16);
            continue;
        }
        if (any >> 24 == 0) continue;
        Bytes16 sv, dv;
        std::memcpy(&sv, s + i, 16);
        std::memcpy(&dv, d + i, 16);
        const Bytes16 out = narrow(imagePair(lowHalf(dv), lowHalf(sv)), imagePair(highHalf(dv), highHalf(sv)));
        std::memcpy(d + i, &out, 16);
    }
    for (; i < n; ++i) d[i] = imagePixel(s[i], d[i]);
}

void imageSpanModulated(uint32_t* d, const uint32_t* s, int n, const uint16_t* m) {
#if defined(__x86_64__) && !defined(__clang__)
    if (wideVectors()) return imageSpanModulatedWide(d, s, n, m);
#endif
    const Words8 k{m[0], m[1], m[2], m[3], m[0], m[1], m[2], m[3]};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        if ((s[i] | s[i + 1] | s[i + 2] | s[i + 3]) >> 24 == 0) continue;
        Bytes16 sv, dv;
        std::memcpy(&sv, s + i, 16);
        std::memcpy(&dv, d + i, 16);
        const Bytes16 out = narrow(imagePairModulated(lowHalf(dv), lowHalf(sv), k), imagePairModulated(highHalf(dv), highHalf(sv), k));
        std::memcpy(d + i, &out, 16);
    }
    for (; i < n; ++i) d[i] = imagePixelModulated(s[i], d[i], m);
}

#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target("avx2"))) void fillSpanWide(uint32_t* d, int n, const uint16_t* p, uint16_t ia);
#endif

// n pixels of d under a colour box (see fillPixel), four at a time (eight with AVX2).
void fillSpan(uint32_t* d, int n, const uint16_t* p, uint16_t ia) {
#if defined(__x86_64__) && !defined(__clang__)
    if (wideVectors()) return fillSpanWide(d, n, p, ia);
#endif
    const Words8 k{p[0], p[1], p[2], p[3], p[0], p[1], p[2], p[3]};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Bytes16 dv;
        std::memcpy(&dv, d + i, 16);
        const Bytes16 out = narrow(floor255(lowHalf(dv) * ia) + k, floor255(highHalf(dv) * ia) + k);
        std::memcpy(d + i, &out, 16);
    }
    for (; i < n; ++i) d[i] = fillPixel(d[i], p, ia);
}

#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target("avx2"))) void blendSpanWide(uint32_t* d, const uint32_t* s, int n);
#endif

// d = s * factors (when tinted) over d, for n pixels; the factors of blue, green, red, alpha.
template <bool kTinted>
void blendSpan(uint32_t* d, const uint32_t* s, int n, const uint16_t* factors) {
#if defined(__x86_64__) && !defined(__clang__)
    if (!kTinted && wideVectors()) return blendSpanWide(d, s, n);
#endif
    const Words8 k{factors[0], factors[1], factors[2], factors[3], factors[0], factors[1], factors[2], factors[3]};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Bytes16 sv, dv;
        std::memcpy(&sv, s + i, 16);
        std::memcpy(&dv, d + i, 16);
        Words8 lo = lowHalf(sv), hi = highHalf(sv);
        if (kTinted) {
            lo = divide255(lo * k);
            hi = divide255(hi * k);
        }
        const Bytes16 out = narrow(overPair(lowHalf(dv), lo), overPair(highHalf(dv), hi));
        std::memcpy(d + i, &out, 16);
    }
    for (; i < n; ++i) d[i] = over(kTinted ? tintPixel(s[i], factors) : s[i], d[i]);
}
#if defined(__x86_64__) && !defined(__clang__)
// Eight pixels at a time where the processor has AVX2 (chosen at run time): the same steps in
// 256-bit vectors, less than half the instructions per pixel.
using Bytes32 = uint8_t __attribute__((vector_size(32)));
using Words16 = uint16_t __attribute__((vector_size(32)));
#define LM_SHUFFLE32(a, b, ...) __builtin_shuffle(a, b, Bytes32{__VA_ARGS__})

// (Written out without helper functions: vectors this wide cannot cross a call into code built
// without AVX.)
__attribute__((target("avx2"))) void blendSpanWide(uint32_t* d, const uint32_t* s, int n) {
    const Words16 spread{3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Bytes32 sv, dv;
        std::memcpy(&sv, s + i, 32);
        std::memcpy(&dv, d + i, 32);
#define LM_LOW(v) (Words16) LM_SHUFFLE32(v, Bytes32{}, 0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39, 16, 48, \
                                         17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55)
#define LM_HIGH(v) (Words16) LM_SHUFFLE32(v, Bytes32{}, 8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47, 24, \
                                          56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63)
        const Words16 sLo = LM_LOW(sv), sHi = LM_HIGH(sv);
        Words16 lo = LM_LOW(dv) * (255 - __builtin_shuffle(sLo, spread)) + 128;
        Words16 hi = LM_HIGH(dv) * (255 - __builtin_shuffle(sHi, spread)) + 128;
#undef LM_LOW
#undef LM_HIGH
        lo = ((lo + (lo >> 8)) >> 8) + sLo;
        hi = ((hi + (hi >> 8)) >> 8) + sHi;
        const Bytes32 out = LM_SHUFFLE32((Bytes32)lo, (Bytes32)hi, 0, 2, 4, 6, 8, 10, 12, 14, 32, 34, 36, 38, 40, 42, 44,
                                         46, 16, 18, 20, 22, 24, 26, 28, 30, 48, 50, 52, 54, 56, 58, 60, 62);
        std::memcpy(d + i, &out, 32);
    }
    for (; i < n; ++i) d[i] = over(s[i], d[i]);
}

// The image blends of imageSpan and imageSpanModulated, eight pixels at a time.
#define LM_LOW(v) (Words16) LM_SHUFFLE32(v, Bytes32{}, 0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39, 16, 48, \
                                 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55)
#define LM_HIGH(v) (Words16) LM_SHUFFLE32(v, Bytes32{}, 8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47, 24, \
                                  56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63)
#define LM_NARROW(lo, hi) LM_SHUFFLE32((Bytes32)(lo), (Bytes32)(hi), 0, 2, 4, 6, 8, 10, 12, 14, 32, 34, 36, 38, 40, 42, 44, \
                                       46, 16, 18, 20, 22, 24, 26, 28, 30, 48, 50, 52, 54, 56, 58, 60, 62)
__attribute__((target("avx2"))) void imageSpanWide(uint32_t* d, const uint32_t* s, int n) {
    const Words16 spread{3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint32_t all = s[i], any = s[i];
        for (int k = 1; k < 8; ++k) {
            all &= s[i + k];
            any |= s[i + k];
        }
        if (all >> 24 == 255) {
            std::memcpy(d + i, s + i, 32);
            continue;
        }
        if (any >> 24 == 0) continue;
        Bytes32 sv, dv;
        std::memcpy(&sv, s + i, 32);
        std::memcpy(&dv, d + i, 32);
        const Words16 sLo = LM_LOW(sv), sHi = LM_HIGH(sv), dLo = LM_LOW(dv), dHi = LM_HIGH(dv);
        const Words16 aLo = __builtin_shuffle(sLo, spread), aHi = __builtin_shuffle(sHi, spread);
        const Words16 mLo = ((sLo * aLo) >> 8) + ((dLo * (255 - aLo)) >> 8), mHi = ((sHi * aHi) >> 8) + ((dHi * (255 - aHi)) >> 8);
        const auto oLo = (Words16)(aLo == 255), cLo = (Words16)(aLo == 0), oHi = (Words16)(aHi == 255), cHi = (Words16)(aHi == 0);
        const Words16 lo = (sLo & oLo) | (dLo & cLo) | (mLo & ~(oLo | cLo)), hi = (sHi & oHi) | (dHi & cHi) | (mHi & ~(oHi | cHi));
        const Bytes32 out = LM_NARROW(lo, hi);
        std::memcpy(d + i, &out, 32);
    }
    for (; i < n; ++i) d[i] = imagePixel(s[i], d[i]);
}

__attribute__((target("avx2"))) void imageSpanModulatedWide(uint32_t* d, const uint32_t* s, int n, const uint16_t* m) {
    const Words16 spread{3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15};
    const Words16 k{m[0], m[1], m[2], m[3], m[0], m[1], m[2], m[3], m[0], m[1], m[2], m[3], m[0], m[1], m[2], m[3]};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint32_t any = s[i];
        for (int j = 1; j < 8; ++j) any |= s[i + j];
        if (any >> 24 == 0) continue;
        Bytes32 sv, dv;
        std::memcpy(&sv, s + i, 32);
        std::memcpy(&dv, d + i, 32);
        // x / 255 rounded down: (x + 1 + (x >> 8)) >> 8.
        Words16 mLo = LM_LOW(sv) * k, mHi = LM_HIGH(sv) * k;
        mLo = (mLo + 1 + (mLo >> 8)) >> 8;
        mHi = (mHi + 1 + (mHi >> 8)) >> 8;
        const Words16 aLo = __builtin_shuffle(mLo, spread), aHi = __builtin_shuffle(mHi, spread);
        Words16 sLo = mLo * aLo, sHi = mHi * aHi, dLo = LM_LOW(dv) * (255 - aLo), dHi = LM_HIGH(dv) * (255 - aHi);
        sLo = (sLo + 1 + (sLo >> 8)) >> 8;
        sHi = (sHi + 1 + (sHi >> 8)) >> 8;
        dLo = (dLo + 1 + (dLo >> 8)) >> 8;
        dHi = (dHi + 1 + (dHi >> 8)) >> 8;
        const Bytes32 out = LM_NARROW(sLo + dLo, sHi + dHi);
        std::memcpy(d + i, &out, 32);
    }
    for (; i < n; ++i) d[i] = imagePixelModulated(s[i], d[i], m);
}

__attribute__((target("avx2"))) void fillSpanWide(uint32_t* d, int n, const uint16_t* p, uint16_t ia) {
    const Words16 k{p[0], p[1], p[2], p[3], p[0], p[1], p[2], p[3], p[0], p[1], p[2], p[3], p[0], p[1], p[2], p[3]};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Bytes32 dv;
        std::memcpy(&dv, d + i, 32);
        Words16 lo = LM_LOW(dv) * ia, hi = LM_HIGH(dv) * ia;
        lo = ((lo + 1 + (lo >> 8)) >> 8) + k;
        hi = ((hi + 1 + (hi >> 8)) >> 8) + k;
        const Bytes32 out = LM_NARROW(lo, hi);
        std::memcpy(d + i, &out, 32);
    }
    for (; i < n; ++i) d[i] = fillPixel(d[i], p, ia);
}
#undef LM_LOW
#undef LM_HIGH
#undef LM_NARROW
#undef LM_SHUFFLE32

bool wideVectors() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif
#undef LM_SHUFFLE1
#undef LM_SHUFFLE2
#else
template <bool kTinted>
void blendSpan(uint32_t* d, const uint32_t* s, int n, const uint16_t* factors) {
    for (int i = 0; i < n; ++i) d[i] = over(kTinted ? tintPixel(s[i], factors) : s[i], d[i]);
}
void imageSpan(uint32_t* d, const uint32_t* s, int n) {
    for (int i = 0; i < n; ++i) d[i] = imagePixel(s[i], d[i]);
}
void imageSpanModulated(uint32_t* d, const uint32_t* s, int n, const uint16_t* m) {
    for (int i = 0; i < n; ++i) d[i] = imagePixelModulated(s[i], d[i], m);
}
void fillSpan(uint32_t* d, int n, const uint16_t* p, uint16_t ia) {
    for (int i = 0; i < n; ++i) d[i] = fillPixel(d[i], p, ia);
}
#endif

// Where a pixel lies around a centre, as a value that grows with the angle clockwise from
// straight up (y up) as the angle does: 0 up, 1 right, 2 down, 3 left, towards 4 (up again). A
// pie's pixels are told from the rest by it without an arctangent each.
float turnOf(float dx, float dy) {
    const float p = dx / (std::fabs(dx) + std::fabs(dy));
    return dy >= 0 ? (dx >= 0 ? p : 4 + p) : 2 - p;
}

// Mixes two premultiplied pixels, f of 256 parts of b: two channels at a time in 16-bit slots.
uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = ((a & 0xFF00FF) * g + (b & 0xFF00FF) * f) >> 8 & 0xFF00FF;
    const uint32_t ag = ((a >> 8 & 0xFF00FF) * g + (b >> 8 & 0xFF00FF) * f) & 0xFF00FF00;
    return rb | ag;
}
}  // namespace

// The columns of a row of pixels (alpha in the top byte) that are not fully transparent, and
// whether they are all opaque.
Renderer::Span Renderer::spanOf(const uint32_t* row, int w) {
    Span span{w, 0, true};
    for (int x = 0; x < w; ++x)
        if (row[x] >> 24) {
            span.first = std::min(span.first, x);
            span.end = x + 1;
        }
    for (int x = span.first, run = 0; x < span.end; ++x) {
        const bool solid = row[x] >> 24 == 0xFF;
        span.opaque = span.opaque && solid;
        run = solid ? run + 1 : 0;
        if (run > span.solidEnd - span.solidFirst) {
            span.solidFirst = x + 1 - run;
            span.solidEnd = x + 1;
        }
    }
    return span;
}

// Whether every pixel is opaque (then a copy at full alpha needs no blending), and the smallest
// box holding every pixel that is not fully transparent (only that part needs copying).
void Renderer::measureCoverage(SDL_Surface* s, Entry& e) {
    SDL_LockSurface(s);
    bool opaque = true;
    int minX = s->w, minY = s->h, maxX = -1, maxY = -1;
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch);
        int first = -1, last = -1;
        for (int x = 0; x < s->w; ++x) {
            const uint32_t a = row[x] >> 24;
            if (a != 0xFF) opaque = false;
            if (a == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    SDL_UnlockSurface(s);
    e.opaque = opaque;
    e.visible = maxX < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

namespace {
// An SVG file rasterised at w x h, with its tint, in the drawing format; nullptr (and a message)
// when it cannot be drawn. Safe on any thread.
SDL_Surface* rasteriseFile(const std::filesystem::path& file, Color tint, int w, int h) {
    SDL_Surface* surface = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb")) {
        surface = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
    }
    if (surface && tint != Color::white()) surface = tinted(surface, tint);
    if (surface) surface = inDrawingFormat(surface);
    if (!surface) std::fprintf(stderr, "lollimere: cannot draw art file %s: %s\n", file.string().c_str(), SDL_GetError());
    return surface;
}

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The workers that rasterise art ahead. Jobs carry everything they need (the file, the tint, the
// size, the form), so the workers read nothing the main thread changes; finished art waits until
// the main thread takes it in at the start of a frame. A job of an older generation (the textures
// were dropped since it was asked for) is skipped.
struct Renderer::Preparer {
    // What a job makes: a sprite's art (a surface, or the compositor's pixels), an interface
    // image's copy at exactly w x h (a surface), a stretched copy of compositor pixels, or a
    // sprite's pixels with a steady colour multiplied in.
    enum class Kind { Art, Exact, Stretched, Tinted };
    struct Job {
        Kind kind = Kind::Art;
        SpriteId id = -1;
        std::filesystem::path file;
        Color tint;
        int w = 0, h = 0;
        bool pixels = false;  // Art: made into the compositor's pixels, not left as a surface
        uint64_t generation = 0;
        Entry source;          // Stretched, Tinted: the pixels to start from
        Placement placement;   // Stretched: the drawn size
        Tint colour;           // Tinted
    };
    struct Done {
        Kind kind = Kind::Art;
        SpriteId id = -1;
        int w = 0, h = 0;
        SDL_Surface* surface = nullptr;  // or, for a job of pixels, null with the pixels in `made`
        Entry made;
        Tint colour;
        uint64_t generation = 0;
    };

    std::mutex mutex;
    std::condition_variable wake, finished;
    std::deque<Job> jobs;
    std::vector<Done> done;
    std::vector<SpriteId> working;  // each thread's sprite in hand (its art), -1 when idle
    size_t busy = 0;                 // threads with a job in hand
    uint64_t generation = 0;
    bool stop = false;
    std::vector<std::thread> threads;

    explicit Preparer(size_t count) : working(count, -1) {
#if defined(__GLIBC__)
        // Pictures of megabytes come and go on these threads and the main one: with a fixed
        // threshold each goes back to the system when freed, instead of the threshold rising to
        // its size and later ones staying in a thread's heap.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
        for (size_t i = 0; i < count; ++i) threads.emplace_back([this, i] { run(i); });
    }
    ~Preparer() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            jobs.clear();
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        for (Done& d : done)
            if (d.surface) SDL_FreeSurface(d.surface);
    }
    // Threads for the art of a world change: a few, so the largest pictures are made side by side
    // within a few frames, leaving the main thread a processor of its own.
    static size_t threadCount() {
        const unsigned n = std::thread::hardware_concurrency();
        return std::clamp<size_t>(n > 1 ? n - 1 : 1, 1, 4);
    }

    bool busyWith(SpriteId id) const { return std::find(working.begin(), working.end(), id) != working.end(); }
    bool idle() const { return jobs.empty() && busy == 0; }
    // A job rasterising a sprite's file at w x h.
    static Job ofFile(Kind kind, SpriteId id, const SpriteInfo& info, int w, int h, uint64_t generation) {
        Job job;
        job.kind = kind;
        job.id = id;
        job.file = info.file;
        job.tint = info.tint;
        job.w = w;
        job.h = h;
        job.generation = generation;
        return job;
    }
    void add(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    static void make(Job& job, Done& d) {
        switch (job.kind) {
            case Kind::Art:
            case Kind::Exact:
                d.surface = rasteriseFile(job.file, job.tint, job.w, job.h);
                if (d.surface && job.kind == Kind::Exact && (d.surface->w != job.w || d.surface->h != job.h))
                    d.surface = stretched(d.surface, job.w, job.h);
                if (d.surface && job.pixels) {
                    fillPixels(d.made, d.surface);
                    d.surface = nullptr;
                }
                break;
            case Kind::Stretched: stretch(job.source, job.placement, d.made); break;
            case Kind::Tinted:
                d.made.pixels.resize(job.source.pixels.size());
                for (size_t i = 0; i < job.source.pixels.size(); ++i) d.made.pixels[i] = tintPixel(job.source.pixels[i], job.colour.k);
                break;
        }
    }
    static bool made(const Done& d) { return d.surface || !d.made.pixels.empty(); }

    void run(size_t slot) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (stop) return;
            // A sprite's art goes before the copies steady drawing asks for: a world change
            // waits for its art, never for a copy.
            auto next = std::find_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.kind == Kind::Art; });
            if (next == jobs.end()) next = jobs.begin();
            Job job = std::move(*next);
            jobs.erase(next);
            if (job.generation != generation) {
                finished.notify_all();
                continue;
            }
            if (job.kind == Kind::Art) working[slot] = job.id;
            ++busy;
            lock.unlock();
            Done d{job.kind, job.id, job.w, job.h, nullptr, {}, job.colour, job.generation};
            make(job, d);
            lock.lock();
            working[slot] = -1;
            --busy;
            if (made(d)) done.push_back(std::move(d));
            finished.notify_all();
        }
    }

    // For a frame that needs the sprite now: its art if a worker has it or is making it (waiting
    // for that), else false after taking its job off the queue.
    bool claim(SpriteId id, uint64_t gen, Done& out) {
        std::unique_lock<std::mutex> lock(mutex);
        auto queued = std::find_if(jobs.begin(), jobs.end(), [id](const Job& j) { return j.kind == Kind::Art && j.id == id; });
        if (queued != jobs.end()) {
            jobs.erase(queued);
            return false;
        }
        finished.wait(lock, [&] { return !busyWith(id); });
        for (size_t i = 0; i < done.size(); ++i)
            if (done[i].kind == Kind::Art && done[i].id == id && done[i].generation == gen) {
                out = std::move(done[i]);
                done.erase(done.begin() + ptrdiff_t(i));
                return true;
            }
        return false;
    }
};

namespace {
// The processors this process may run on (its affinity where the system tells it).
size_t processorCount() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}
}  // namespace

// The threads that draw bands of the world beside the main one, started once. A frame hands out
// its bands through a ticket, the frame's number and the next band, that each drawing thread
// advances to take a band: no thread waits for another to wake up, and one that wakes after its
// frame is over takes nothing. The main thread draws bands too and then waits only for the
// threads still inside the frame. Nothing here allocates once the threads are running.
struct Renderer::Bands {
    std::mutex mutex;
    std::condition_variable wake, finished;
    std::atomic<uint64_t> ticket{0};  // frame << 32 | next band
    uint32_t frame = 0;               // the frame being drawn (under mutex)
    uint32_t count = 0;               // its bands
    size_t inside = 0;                // helper threads in the frame
    size_t hidden = 0;                // their pixels left out, summed
    bool stop = false;
    // The frame's work, set before its ticket and left alone until every band is drawn.
    const Renderer* owner = nullptr;
    Picture pic{};
    int rows = 1;
    std::vector<std::thread> threads;

    explicit Bands(size_t helpers) {
        threads.reserve(helpers);
        for (size_t i = 0; i < helpers; ++i) threads.emplace_back([this] { run(); });
    }
    ~Bands() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
    }
    size_t drawing() const { return threads.size() + 1; }

    // The next band of the frame, if any is left.
    bool take(uint32_t ofFrame, uint32_t bands, uint32_t& band) {
        uint64_t t = ticket.load(std::memory_order_acquire);
        for (;;) {
            if (uint32_t(t >> 32) != ofFrame || uint32_t(t) >= bands) return false;
            if (ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                band = uint32_t(t);
                return true;
            }
        }
    }
    size_t drawTaken(uint32_t ofFrame, uint32_t bands) {
        size_t left = 0;
        for (uint32_t band = 0; take(ofFrame, bands, band);) {
            const int top = int(band) * rows;
            left += owner->drawBand(pic, top, std::min(pic.h, top + rows));
        }
        return left;
    }

    void run() {
        uint32_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || frame != seen; });
            if (stop) return;
            seen = frame;
            const uint32_t bands = count;
            ++inside;
            lock.unlock();
            const size_t left = drawTaken(seen, bands);
            lock.lock();
            hidden += left;
            if (--inside == 0) finished.notify_one();
        }
    }

    // Draws every band of the picture, here and on the helpers; returns the pixels left out.
    size_t draw(const Renderer& renderer, const Picture& picture, int bandRows) {
        uint32_t now = 0, bands = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            owner = &renderer;
            pic = picture;
            rows = bandRows;
            count = bands = uint32_t((picture.h + bandRows - 1) / bandRows);
            hidden = 0;
            now = ++frame;
            ticket.store(uint64_t(now) << 32, std::memory_order_release);
        }
        wake.notify_all();
        const size_t mine = drawTaken(now, bands);
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return inside == 0; });
        return mine + hidden;
    }
};

Renderer::Renderer(const ArtLibrary& art) : art_(art) {
    items_.items().reserve(1024);
    order_.reserve(1024);
    draws_.reserve(1024);
    occluders_.reserve(kMaxOccluders);
    cameras_.reserve(4);
    variants_.reserve(kMaxVariants);
    stretched_.reserve(kMaxStretched);
    candidates_.reserve(kMaxCandidates);
    overlays_.reserve(16);
    overlayOrder_.reserve(16);
}

Renderer::~Renderer() {
    bands_.reset();
    preparer_.reset();
    dropTextures();
    SDL_FreeSurface(scratch_);
}

void Renderer::setTarget(SDL_Renderer* target) {
    if (target == target_) return;
    dropTextures();
    target_ = target;
    maxTextureW_ = maxTextureH_ = 0;
    software_ = false;
    if (target_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(target_, &w, &h);
        rasterScale_ = std::max(0.05f, float(h) / kRasterReferenceHeight);
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(target_, &info) == 0) {
            maxTextureW_ = info.max_texture_width;
            maxTextureH_ = info.max_texture_height;
            software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        }
    }
}

void Renderer::freeEntry(Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    if (e.prepared) SDL_FreeSurface(e.prepared);
    if (e.image) SDL_FreeSurface(e.image);
    e = Entry{};
}

void Renderer::dropTextures() {
    for (auto& e : entries_) freeEntry(e);
    entries_.clear();
    // What the worker makes from now on is for the old size: it is skipped and asked for anew.
    ++generation_;
    if (preparer_) {
        std::lock_guard<std::mutex> lock(preparer_->mutex);
        preparer_->generation = generation_;
        preparer_->jobs.clear();
    }
    for (auto& v : variants_) freeEntry(v.entry);
    variants_.clear();
    stretched_.clear();
    candidates_.clear();
    if (picture_) SDL_DestroyTexture(picture_);
    picture_ = nullptr;
    pictureW_ = pictureH_ = 0;
    // The previous world's art is gone with the rest: the applied world is drawn from now on.
    if (standingIn_) showAppliedWorld();
}

void Renderer::updateRasterScale(int outputHeight) {
    if (software_ && !cameras_.empty()) {
        // The software compositor copies a sprite drawn at its own pixel size many times faster
        // than one it must resample: rasterise at the size the world camera shows (the camera
        // with the closest view, when there are several).
        float ortho = 0;
        for (const Camera* c : cameras_) {
            const float half = c->viewHalfHeight();
            if (c->orthoSize > 0 && (ortho == 0 || half < ortho)) ortho = half;
        }
        if (ortho > 0) {
            const float exact = std::max(0.05f, float(outputHeight) / (2.0f * ortho * ArtLibrary::kPixelsPerUnit));
            if (exact != rasterScale_) {
                dropTextures();
                rasterScale_ = exact;
            }
            return;
        }
    }
    float wanted = std::max(0.05f, float(outputHeight) / kRasterReferenceHeight);
    // Small changes keep the textures; a window going fullscreen makes them again.
    if (std::fabs(wanted / rasterScale_ - 1.0f) > 0.2f) {
        dropTextures();
        rasterScale_ = wanted;
    }
}

void Renderer::addOverlay(Overlay* overlay) {
    if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end())
        overlays_.push_back(overlay);
}

void Renderer::removeOverlay(Overlay* overlay) {
    overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), overlay), overlays_.end());
}

Renderer::Entry* Renderer::slot(SpriteId id) {
    if (!target_ || id < 0 || size_t(id) >= art_.size()) return nullptr;
    if (entries_.size() < art_.size()) entries_.resize(art_.size());
    return &entries_[size_t(id)];
}

void Renderer::rasterSize(SpriteId id, int& w, int& h) const {
    const SpriteInfo& info = art_.info(id);
    float scale = rasterScale_;
    // A sprite larger than the renderer's biggest texture (the long starting platform on a dense
    // screen) is rasterised at the largest size that fits and stretched when drawn.
    const float pxW = info.sizeUnits.x * ArtLibrary::kPixelsPerUnit, pxH = info.sizeUnits.y * ArtLibrary::kPixelsPerUnit;
    if (maxTextureW_ > 0 && pxW * scale > float(maxTextureW_)) scale = float(maxTextureW_) / pxW;
    if (maxTextureH_ > 0 && pxH * scale > float(maxTextureH_)) scale = float(maxTextureH_) / pxH;
    w = std::max(1, int(std::floor(pxW * scale + 0.999f)));
    h = std::max(1, int(std::floor(pxH * scale + 0.999f)));
    if (maxTextureW_ > 0) w = std::min(w, maxTextureW_);
    if (maxTextureH_ > 0) h = std::min(h, maxTextureH_);
}

SDL_Surface* Renderer::rasterise(SpriteId id, int w, int h) const {
    const SpriteInfo& info = art_.info(id);
    return rasteriseFile(info.file, info.tint, w, h);
}

void Renderer::fillTexture(Entry& e, SDL_Surface* surface) {
    e.width = surface->w;
    e.height = surface->h;
    measureCoverage(surface, e);
    if (software_ && surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // Kept as pixels: the renderer blends the image itself (drawImage).
        e.image = surface;
        e.imageSpans.resize(size_t(surface->h));
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y)
            e.imageSpans[size_t(y)] =
                spanOf(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch),
                       surface->w);
        SDL_UnlockSurface(surface);
        return;
    }
    e.texture = SDL_CreateTextureFromSurface(target_, surface);
    SDL_FreeSurface(surface);
    if (!e.texture) return;
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
}

SDL_Texture* Renderer::textureOf(Entry& e) {
    if (!e.texture && e.image && target_) {
        e.texture = SDL_CreateTextureFromSurface(target_, e.image);
        if (e.texture) {
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        }
    }
    return e.texture;
}

bool Renderer::makeTexture(Entry& e, SpriteId id, int w, int h, bool exact) {
    SDL_Surface* surface = rasterise(id, w, h);
    if (surface && exact && (surface->w != w || surface->h != h)) surface = stretched(surface, w, h);
    if (!surface) return false;
    fillTexture(e, surface);
    return hasImage(e);
}

void Renderer::adoptDone(Entry& e, SDL_Surface* surface, Entry& made) {
    e.pending = false;
    if (surface) {
        e.prepared = surface;
        return;
    }
    e.width = made.width;
    e.height = made.height;
    e.opaque = made.opaque;
    e.visible = made.visible;
    e.pixels = std::move(made.pixels);
    e.spans = std::move(made.spans);
}

bool Renderer::claimPrepared(Entry& e, SpriteId id) {
    if (!e.pending || !preparer_) return false;
    e.pending = false;
    Preparer::Done d{};
    if (!preparer_->claim(id, generation_, d)) return false;
    adoptDone(e, d.surface, d.made);
    return true;
}

SDL_Surface* Renderer::surfaceFor(Entry& e, SpriteId id, int w, int h) {
    if (!e.prepared) claimPrepared(e, id);
    if (e.prepared) {
        SDL_Surface* s = e.prepared;
        e.prepared = nullptr;
        return s;
    }
    ++stats_.rasterised;
    return rasterise(id, w, h);
}

Renderer::Entry* Renderer::entry(SpriteId id) {
    Entry* e = slot(id);
    if (!e || hasImage(*e) || e->failed) return e;
    int w = 0, h = 0;
    rasterSize(id, w, h);
    if (SDL_Surface* s = surfaceFor(*e, id, w, h)) fillTexture(*e, s);
    if (!hasImage(*e)) e->failed = true;
    return e;
}

Renderer::Entry* Renderer::compositorEntry(SpriteId id) {
    Entry* e = slot(id);
    if (!e || !e->pixels.empty() || e->pixelsFailed) return e;
    if (claimPrepared(*e, id) && !e->pixels.empty()) return e;
    int w = 0, h = 0;
    rasterSize(id, w, h);
    SDL_Surface* s = surfaceFor(*e, id, w, h);
    if (!s) {
        e->pixelsFailed = true;
        return e;
    }
    fillPixels(*e, s);
    return e;
}

bool Renderer::leftOut(SpriteId id) {
    if (complete_ || id < 0 || size_t(id) >= entries_.size()) return false;
    const Entry& e = entries_[size_t(id)];
    return e.pending && (covered_ || frameStartMs_ - e.pendingSince < leaveOutPendingMs);
}

void Renderer::fillPixels(Entry& ent, SDL_Surface* s) {
    Entry* e = &ent;
    e->width = s->w;
    e->height = s->h;
    measureCoverage(s, *e);
    e->pixels.resize(size_t(s->w) * size_t(s->h));
    e->spans.resize(size_t(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch);
        uint32_t* out = e->pixels.data() + size_t(y) * size_t(s->w);
        for (int x = 0; x < s->w; ++x) {
            const uint32_t p = row[x], a = p >> 24;
            out[x] = a << 24 | div255((p >> 16 & 0xFF) * a) << 16 | div255((p >> 8 & 0xFF) * a) << 8 | div255((p & 0xFF) * a);
        }
        e->spans[size_t(y)] = spanOf(row, s->w);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

bool Renderer::heldSteady(SpriteId id, int w, int h) {
    // Counts the rendered frames in a row that drew the sprite at this size.
    Candidate* c = nullptr;
    for (Candidate& k : candidates_)
        if (k.sprite == id && k.w == w && k.h == h) c = &k;
    if (!c) {
        if (candidates_.size() < kMaxCandidates) {
            candidates_.push_back({});
            c = &candidates_.back();
        } else {
            c = &*std::min_element(candidates_.begin(), candidates_.end(),
                                   [](const Candidate& a, const Candidate& b) { return a.lastSeen < b.lastSeen; });
        }
        *c = {id, w, h, 0, 0};
    }
    if (c->lastSeen != frame_) c->frames = c->lastSeen + 1 == frame_ ? c->frames + 1 : 1;
    c->lastSeen = frame_;
    return c->frames >= kSteadyFrames;
}

Renderer::Variant* Renderer::newVariant(std::vector<Variant>& list, size_t most, SpriteId id, int w, int h) {
    Variant* v = nullptr;
    if (list.size() < most) {
        list.push_back({});
        v = &list.back();
    } else {
        v = &*std::min_element(list.begin(), list.end(), [](const Variant& a, const Variant& b) { return a.lastUsed < b.lastUsed; });
        freeEntry(v->entry);
    }
    *v = {id, w, h, {}, frame_};
    return v;
}

void Renderer::measureSpans(Entry& e) {
    e.spans.resize(size_t(e.height));
    bool opaque = true;
    int minX = e.width, minY = e.height, maxX = -1, maxY = -1;
    for (int y = 0; y < e.height; ++y) {
        const Span span = spanOf(e.pixels.data() + size_t(y) * size_t(e.width), e.width);
        e.spans[size_t(y)] = span;
        opaque = opaque && span.opaque && span.first == 0 && span.end == e.width;
        if (span.end <= span.first) continue;
        minX = std::min(minX, span.first);
        maxX = std::max(maxX, span.end - 1);
        minY = std::min(minY, y);
        maxY = y;
    }
    e.opaque = opaque;
    e.visible = maxX < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

Renderer::Entry* Renderer::stretchedCopy(SpriteId id, const Entry& e, const Placement& p) {
    if (complete_ || p.mirrorX || p.mirrorY || p.w * p.h < kStretchedMinPixels) return nullptr;
    int w = 0, h = 0;
    stretchedSize(p, w, h);
    for (Variant& v : stretched_)
        if (v.sprite == id && v.w == w && v.h == h) {
            v.lastUsed = frame_;
            return v.pending ? nullptr : &v.entry;
        }
    if (!heldSteady(id, w, h) || madeVariantIn_ == frame_) return nullptr;
    madeVariantIn_ = frame_;
    Variant* v = newVariant(stretched_, kMaxStretched, id, w, h);
    if (Preparer* workers = aheadWorkers()) {
        // Made on a worker; the frames go on resampling until it is taken in.
        Preparer::Job job;
        job.kind = Preparer::Kind::Stretched;
        job.id = id;
        job.w = w;
        job.h = h;
        job.generation = generation_;
        job.source.width = e.width;
        job.source.height = e.height;
        job.source.pixels = e.pixels;
        job.placement = p;
        v->pending = true;
        workers->add(std::move(job));
        return nullptr;
    }
    stretch(e, p, v->entry);
    return &v->entry;
}

void Renderer::stretchedSize(const Placement& p, int& w, int& h) {
    w = int(std::ceil(p.w - 0.01f));
    h = int(std::ceil(p.h - 0.01f));
}

void Renderer::stretch(const Entry& e, const Placement& p, Entry& copy) {
    int w = 0, h = 0;
    stretchedSize(p, w, h);
    copy.width = w;
    copy.height = h;
    copy.pixels.assign(size_t(w) * size_t(h), 0);
    // Resampled with the sprite's left and top edges on the copy's: drawn at a whole pixel, the
    // copy shows what resampleInto draws there.
    Picture pic{copy.pixels.data(), w, w, h};
    Placement at = p;
    at.x = 0.5f * p.w;
    at.y = 0.5f * p.h;
    at.fill = 1;
    resampleInto(pic, e, at, 0, Tint{}, true);
    measureSpans(copy);
}

Renderer::Preparer* Renderer::aheadWorkers() {
    if (!prepareAhead || !target_) return nullptr;
    if (!preparer_) {
        preparer_ = std::make_unique<Preparer>(Preparer::threadCount());
        std::lock_guard<std::mutex> lock(preparer_->mutex);
        preparer_->generation = generation_;
    }
    return preparer_.get();
}

Renderer::Entry* Renderer::variant(SpriteId id, int w, int h) {
    if (!software_ || w <= 0 || h <= 0) return nullptr;
    for (Variant& v : variants_)
        if (v.sprite == id && v.w == w && v.h == h) {
            v.lastUsed = frame_;
            return hasImage(v.entry) ? &v.entry : nullptr;
        }
    // Rasterising takes a while: one copy a frame, once the size has held for a while.
    if (!heldSteady(id, w, h) || madeVariantIn_ == frame_) return nullptr;
    madeVariantIn_ = frame_;
    Variant* v = newVariant(variants_, kMaxVariants, id, w, h);
    if (Preparer* workers = aheadWorkers()) {
        // Rasterised on a worker; the image is drawn from the sprite's texture until then.
        v->pending = true;
        workers->add(Preparer::ofFile(Preparer::Kind::Exact, id, art_.info(id), w, h, generation_));
        return nullptr;
    }
    ++stats_.rasterised;
    return makeTexture(v->entry, id, w, h, true) ? &v->entry : nullptr;
}

SDL_Texture* Renderer::texture(SpriteId id) {
    Entry* e = entry(id);
    return e ? textureOf(*e) : nullptr;
}

Renderer::Entry* Renderer::imageFor(SpriteId id, int w, int h) {
    Entry* e = entry(id);
    if (!e || !hasImage(*e)) return nullptr;
    if (std::abs(e->width - w) <= 1 && std::abs(e->height - h) <= 1) return e;
    Entry* v = variant(id, w, h);
    return v ? v : e;
}

SDL_Texture* Renderer::texture(SpriteId id, int pixelWidth, int pixelHeight) {
    Entry* e = imageFor(id, pixelWidth, pixelHeight);
    return e ? textureOf(*e) : nullptr;
}

bool Renderer::drawImage(SpriteId id, const SDL_FRect& box, float part, SDL_Color colour) {
    if (!overlayPixels_.pixels) return false;
    const int w = int(std::lround(box.w)), h = int(std::lround(box.h));
    Entry* e = imageFor(id, w, h);
    auto fits = [&box](const Entry* k) {
        return k && k->image && std::fabs(box.w - float(k->width)) < 1 && std::fabs(box.h - float(k->height)) < 1;
    };
    // The sprite's own pixels a pixel short of the box would be stretched: they get a copy at the
    // box's size like any other size.
    if (e && !fits(e) && e->image) {
        Entry* v = variant(id, w, h);
        if (fits(v)) e = v;
    }
    if (!e || !e->image) return false;
    if (fits(e)) {
        // Placed as a plain copy of its texture would be: at whole pixels, the part's columns.
        const int cols = int(std::round(float(e->width) * part));
        if (cols < 1 || cols != std::max(1, int(std::lround(float(e->width) * part)))) return false;
        blendImage(e->image, e->imageSpans.data(), cols, int(std::round(box.x)), int(std::round(box.y)), colour);
        return true;
    }
    // Drawn stretched (no copy at that size yet, or an animated size): placed as SDL places a
    // copy in a box of fractions, each of x, y, width and height cut to a whole pixel.
    const int cols = std::max(1, int(std::lround(float(e->width) * part)));
    const SDL_Rect to{int(box.x), int(box.y), int(box.w * part), int(box.h)};
    if (to.w <= 0 || to.h <= 0) return true;  // nothing to draw
    if (to.w == cols && to.h == e->height) {
        blendImage(e->image, e->imageSpans.data(), cols, to.x, to.y, colour);
        return true;
    }
    SDL_Rect clip{};
    if (!overlayClip(clip)) return true;
    // Within the window SDL stretches onto the clip rectangle itself, and a clip rectangle across
    // the box changes which source pixels it samples: such a draw is left to SDL.
    const bool inside = to.x >= 0 && to.y >= 0 && to.x + to.w <= overlayPixels_.w && to.y + to.h <= overlayPixels_.h;
    const bool cut = to.x < clip.x || to.y < clip.y || to.x + to.w > clip.x + clip.w || to.y + to.h > clip.y + clip.h;
    if (!SDL_HasIntersection(&to, &clip)) return true;  // nothing of it shows
    if (inside && cut) return false;
    const SDL_Surface* stretchedPixels = stretchedImage(*e, cols, to.w, to.h);
    if (!stretchedPixels) return false;
    blendImage(stretchedPixels, nullptr, to.w, to.x, to.y, colour, to.h);
    return true;
}

SDL_Surface* Renderer::stretchedImage(Entry& e, int cols, int w, int h) {
    if (!scratch_ || scratch_->w < w || scratch_->h < h) {
        const int sw = std::max(w, scratch_ ? scratch_->w : 0), sh = std::max(h, scratch_ ? scratch_->h : 0);
        SDL_FreeSurface(scratch_);
        scratch_ = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!scratch_) return nullptr;
    }
    SDL_Rect from{0, 0, std::min(cols, e.width), e.height}, to{0, 0, w, h};
    if (SDL_SoftStretchLinear(e.image, &from, scratch_, &to) != 0) return nullptr;
    return scratch_;
}

// The pixels of an image whose centres lie within a pie around (cx, cy) (image pixels, y down)
// from straight up clockwise to `end` (as turnOf measures it).
struct Renderer::Sector {
    float cx = 0, cy = 0, end = 0;
    bool within(float x, float y) const {
        const float dx = x + 0.5f - cx, dy = cy - (y + 0.5f);
        return (dx == 0 && dy == 0) || turnOf(dx, dy) < end;
    }
};

bool Renderer::drawRadial(SpriteId id, const SDL_FRect& box, float amount, SDL_Color colour) {
    if (!overlayPixels_.pixels || !(amount > 0)) return false;
    if (amount >= 1) return drawImage(id, box, 1, colour);
    // Placed as SDL places the pie's corners: each cut to a whole pixel.
    const int x0 = int(box.x), y0 = int(box.y), w = int(box.x + box.w) - x0, h = int(box.y + box.h) - y0;
    if (w <= 0 || h <= 0) return true;
    Entry* e = imageFor(id, w, h);
    if (!e || !e->image) return false;
    // The image at the box's size: its own pixels or its copy where they are that size, else
    // stretched as a stretched copy is.
    const SDL_Surface* pixels = e->image;
    const Span* spans = e->imageSpans.data();
    if (e->width != w || e->height != h) {
        pixels = stretchedImage(*e, e->width, w, h);
        if (!pixels) return false;
        spans = nullptr;
    }
    const float turn = amount * 6.28318530718f;
    const Sector sector{0.5f * float(w), 0.5f * float(h), turnOf(std::sin(turn), std::cos(turn))};
    blendImage(pixels, spans, w, x0, y0, colour, h, &sector);
    return true;
}

bool Renderer::fillBox(const SDL_FRect& box, SDL_Color colour) {
    if (!overlayPixels_.pixels) return false;
    // Placed as SDL places a filled rectangle: cut to whole pixels, at least one pixel.
    SDL_Rect r{int(box.x), int(box.y), std::max(int(box.w), 1), std::max(int(box.h), 1)}, clip{};
    if (!overlayClip(clip) || !SDL_IntersectRect(&r, &clip, &r)) return true;
    SDL_RenderFlush(target_);  // what SDL still holds lands first
    ++stats_.boxes;
    const uint16_t a = colour.a, ia = uint16_t(255 - a);
    const uint16_t p[4] = {uint16_t(colour.b * a / 255), uint16_t(colour.g * a / 255), uint16_t(colour.r * a / 255), 0};
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* d = overlayPixels_.row(y) + r.x;
        if (a == 255)
            std::fill_n(d, r.w, uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        else
            fillSpan(d, r.w, p, ia);
    }
    return true;
}

bool Renderer::drawPixels(const SDL_Surface* pixels, int x, int y, SDL_Color colour) {
    if (!overlayPixels_.pixels || !pixels || pixels->format->BytesPerPixel != 4 || pixels->format->Amask != 0xFF000000u ||
        pixels->format->Rmask != 0xFF0000 || SDL_MUSTLOCK(pixels))
        return false;
    blendImage(pixels, nullptr, pixels->w, x, y, colour);
    return true;
}

bool Renderer::overlayClip(SDL_Rect& clip) const {
    clip = {0, 0, overlayPixels_.w, overlayPixels_.h};
    if (!SDL_RenderIsClipEnabled(target_)) return true;
    SDL_Rect set{};
    SDL_RenderGetClipRect(target_, &set);
    return SDL_IntersectRect(&set, &clip, &clip);
}

void Renderer::blendImage(const SDL_Surface* image, const Span* spans, int cols, int x0, int y0, SDL_Color colour, int rows,
                          const Sector* sector) {
    ++stats_.images;
    SDL_Rect clip{};
    if (!overlayClip(clip)) return;
    if (rows < 0) rows = image->h;
    const int yBegin = std::max(0, clip.y - y0), yEnd = std::min(rows, clip.y + clip.h - y0);
    const int xFrom = std::max(0, clip.x - x0), xTo = std::min(cols, clip.x + clip.w - x0);
    if (yBegin >= yEnd || xFrom >= xTo) return;
    SDL_RenderFlush(target_);  // what SDL still holds lands first
    const bool plain = colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
    const uint16_t mod[4] = {colour.b, colour.g, colour.r, colour.a};
    auto blend = [&](uint32_t* d, const uint32_t* s, int n, bool opaque) {
        if (!plain)
            imageSpanModulated(d, s, n, mod);
        else if (opaque)
            std::memcpy(d, s, sizeof(uint32_t) * size_t(n));
        else
            imageSpan(d, s, n);
    };
    for (int y = yBegin; y < yEnd; ++y) {
        const Span span = spans ? spans[y] : Span{0, cols, false};
        const int xBegin = std::max(span.first, xFrom), xEnd = std::min(span.end, xTo);
        if (xBegin >= xEnd) continue;
        const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(image->pixels) + ptrdiff_t(y) * image->pitch);
        uint32_t* d = overlayPixels_.row(y0 + y) + x0;
        if (!sector) {
            blend(d + xBegin, s + xBegin, xEnd - xBegin, span.opaque);
            continue;
        }
        // Within the pie: along a row of the upper half the angle grows over the left half and
        // again over the right half (from straight up), along a row of the lower half it falls
        // over the whole row. So a row has at most two runs in the pie, at known ends, and only
        // where each stops needs finding: by halving.
        auto in = [&](int x) { return sector->within(float(x), float(y)); };
        auto run = [&](int from, int to) {
            if (to > from) blend(d + from, s + from, to - from, span.opaque);
        };
        if (sector->cy - (float(y) + 0.5f) >= 0) {
            auto firstOut = [&](int a, int b) {
                while (a < b) {
                    const int m = a + (b - a) / 2;
                    if (in(m))
                        a = m + 1;
                    else
                        b = m;
                }
                return a;
            };
            const int middle = std::clamp(int(std::ceil(sector->cx - 0.5f)), xBegin, xEnd);
            run(xBegin, firstOut(xBegin, middle));
            run(middle, firstOut(middle, xEnd));
        } else {
            int a = xBegin, b = xEnd;
            while (a < b) {
                const int m = a + (b - a) / 2;
                if (in(m))
                    b = m;
                else
                    a = m + 1;
            }
            run(a, xEnd);
        }
    }
}

size_t Renderer::prepareTextures(SpriteId first, size_t count) {
    size_t failed = 0;
    for (size_t i = 0; i < count; ++i) {
        const SpriteId id = SpriteId(size_t(first) + i);
        if (software_) {
            const Entry* e = compositorEntry(id);
            if (!e || e->pixels.empty()) ++failed;
        } else {
            const Entry* e = entry(id);
            if (!e || !hasImage(*e)) ++failed;
        }
    }
    return failed;
}

void Renderer::onRender(Scene& scene) {
    if (drawEveryFrame) renderFrame(scene);
}

// ---- art kept ready

void Renderer::keepReady(const std::vector<SpriteId>& sprites) {
    if (wanted_.size() < art_.size()) wanted_.resize(art_.size(), 0);
    for (SpriteId id : sprites) {
        if (id < 0 || size_t(id) >= wanted_.size() || wanted_[size_t(id)]) continue;
        wanted_[size_t(id)] = 1;
        toQueue_.push_back(id);
    }
}

void Renderer::letGo(const std::vector<SpriteId>& sprites) {
    for (SpriteId id : sprites) {
        if (id < 0 || size_t(id) >= art_.size()) continue;
        if (size_t(id) < wanted_.size()) wanted_[size_t(id)] = 0;
        if (preparer_) {
            std::lock_guard<std::mutex> lock(preparer_->mutex);
            auto& jobs = preparer_->jobs;
            jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [id](const Preparer::Job& j) { return j.id == id; }),
                       jobs.end());
        }
        if (size_t(id) < entries_.size()) freeEntry(entries_[size_t(id)]);
        for (Variant& v : variants_)
            if (v.sprite == id) {
                freeEntry(v.entry);
                v = Variant{};
            }
        for (Variant& v : stretched_)
            if (v.sprite == id) v = Variant{};
    }
}

void Renderer::applyWorld(int world) {
    if (world == world_) return;
    world_ = world;
    // Largest first: the backdrop and the scenery layers, which the world shows at once, come
    // first and the workers finish together.
    applying_ = art_.worldSprites(world);
    auto area = [this](SpriteId id) { return art_.info(id).sizeUnits.x * art_.info(id).sizeUnits.y; };
    std::stable_sort(applying_.begin(), applying_.end(), [&](SpriteId a, SpriteId b) { return area(a) > area(b); });

    // The world shown so far stands in while the new one's art is made ahead: each sprite's
    // namesake in that world, where it is ready to draw.
    standIn_.assign(art_.size(), -1);
    standingIn_ = false;
    if (prepareAhead && target_ && shownWorld_ >= 0 && shownWorld_ != world) {
        const std::string from = "world" + std::to_string(world) + "/", to = "world" + std::to_string(shownWorld_) + "/";
        for (SpriteId id : applying_) {
            std::string name = art_.info(id).name;
            const size_t at = name.find(from);
            if (at == std::string::npos) continue;
            name.replace(at, from.size(), to);
            const SpriteId namesake = art_.find(name);
            if (namesake >= 0 && ready(namesake)) {
                standIn_[size_t(id)] = namesake;
                standingIn_ = true;
            }
        }
    }
    // Every other world's art is let go (also what the launch made ready because it was shown),
    // the shown world's once it no longer stands in.
    std::vector<SpriteId> others;
    for (size_t i = 0; i < wanted_.size(); ++i) {
        const int of = art_.worldOf(SpriteId(i));
        if (wanted_[i] && of >= 0 && of != world && !(standingIn_ && of == shownWorld_)) others.push_back(SpriteId(i));
    }
    letGo(others);
    keepReady(applying_);
    queueWanted();
    if (!standingIn_) showAppliedWorld();
}

void Renderer::showAppliedWorld() {
    standingIn_ = false;
    shownWorld_ = world_;
    std::vector<SpriteId> others;
    for (size_t i = 0; i < wanted_.size(); ++i) {
        const int of = art_.worldOf(SpriteId(i));
        if (wanted_[i] && of >= 0 && of != world_) others.push_back(SpriteId(i));
    }
    letGo(others);
}

void Renderer::updateStandIns() {
    if (!standingIn_) return;
    for (SpriteId id : applying_)
        if (size_t(id) < entries_.size()) {
            const Entry& e = entries_[size_t(id)];
            if (e.pending && frameStartMs_ - e.pendingSince < leaveOutPendingMs) return;
        }
    showAppliedWorld();
}

bool Renderer::ready(SpriteId id) const {
    if (id < 0 || size_t(id) >= entries_.size()) return false;
    const Entry& e = entries_[size_t(id)];
    return hasImage(e) || !e.pixels.empty() || e.prepared;
}

void Renderer::finishPreparing() {
    queueWanted();
    if (!preparer_) return;
    {
        std::unique_lock<std::mutex> lock(preparer_->mutex);
        preparer_->finished.wait(lock, [this] { return preparer_->idle(); });
    }
    adoptPrepared();
    updateStandIns();
}

// Asks the worker for the wanted sprites that have nothing made yet, all of them again after the
// textures were dropped. Only for a target drawn every frame.
void Renderer::queueWanted() {
    if (!target_ || !prepareAhead) return;
    if (queuedGeneration_ != generation_) {
        // Everything wanted is asked for again, what was asked for last first.
        queuedGeneration_ = generation_;
        std::vector<uint8_t> listed(wanted_.size(), 0);
        for (SpriteId id : toQueue_) listed[size_t(id)] = 1;
        for (size_t i = 0; i < wanted_.size(); ++i)
            if (wanted_[i] && !listed[i]) toQueue_.push_back(SpriteId(i));
    }
    if (toQueue_.empty()) return;
    aheadWorkers();
    const double now = nowMs();
    {
        std::lock_guard<std::mutex> lock(preparer_->mutex);
        for (SpriteId id : toQueue_) {
            Entry* e = slot(id);
            if (!e || !wanted_[size_t(id)] || e->pending || hasImage(*e) || !e->pixels.empty() || e->prepared) continue;
            int w = 0, h = 0;
            rasterSize(id, w, h);
            Preparer::Job job = Preparer::ofFile(Preparer::Kind::Art, id, art_.info(id), w, h, generation_);
            // A world's own art is drawn only in the world: on a software target the workers make
            // the compositor's pixels of it; the rest stays a surface for either use.
            job.pixels = software_ && art_.worldOf(id) >= 0;
            preparer_->jobs.push_back(std::move(job));
            e->pending = true;
            e->pendingSince = now;
        }
    }
    toQueue_.clear();
    preparer_->wake.notify_all();
}

// Takes in what the worker has finished.
void Renderer::adoptPrepared() {
    if (!preparer_) return;
    std::vector<Preparer::Done> done;
    {
        std::lock_guard<std::mutex> lock(preparer_->mutex);
        if (preparer_->done.empty()) return;
        done.swap(preparer_->done);
    }
    for (Preparer::Done& d : done) {
        const bool current = d.generation == generation_;
        switch (d.kind) {
            case Preparer::Kind::Art: {
                Entry* e = current ? slot(d.id) : nullptr;
                if (e && !hasImage(*e) && e->pixels.empty() && !e->prepared && size_t(d.id) < wanted_.size() &&
                    wanted_[size_t(d.id)]) {
                    adoptDone(*e, d.surface, d.made);
                    d.surface = nullptr;
                }
                break;
            }
            case Preparer::Kind::Exact:
            case Preparer::Kind::Stretched: {
                auto& list = d.kind == Preparer::Kind::Exact ? variants_ : stretched_;
                for (Variant& v : list)
                    if (current && v.pending && v.sprite == d.id && v.w == d.w && v.h == d.h) {
                        v.pending = false;
                        if (d.surface) {
                            fillTexture(v.entry, d.surface);
                            d.surface = nullptr;
                        } else {
                            v.entry = std::move(d.made);
                        }
                    }
                break;
            }
            case Preparer::Kind::Tinted: {
                Entry* e = current ? slot(d.id) : nullptr;
                if (e && e->tintAsked == d.colour && e->pixels.size() == d.made.pixels.size()) {
                    e->tintCopy = std::move(d.made.pixels);
                    e->tintCopyOf = d.colour;
                }
                break;
            }
        }
        if (d.surface) SDL_FreeSurface(d.surface);
    }
}

bool Renderer::outputSize(int& w, int& h) const {
    w = h = 0;
    if (!target_) return false;
    SDL_GetRendererOutputSize(target_, &w, &h);
    return w > 0 && h > 0;
}

void Renderer::primeFor(Scene& scene) {
    int outW = 0, outH = 0;
    if (!outputSize(outW, outH)) return;
    setUpFrame(scene, outW, outH);
    // What the scene shows as it stands goes to the worker first, so the first frame finds it
    // made; the rest of what is kept ready follows.
    collect(scene);
    std::vector<SpriteId> order;
    for (uint32_t index : order_) {
        const SpriteId id = items_.items()[index].sprite;
        if (id >= 0 && size_t(id) < art_.size() && std::find(order.begin(), order.end(), id) == order.end())
            order.push_back(id);
    }
    keepReady(order);
    for (SpriteId id : toQueue_)
        if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    toQueue_.swap(order);
    queueWanted();
}

void Renderer::setUpFrame(Scene& scene, int outW, int outH) {
    cameras_.clear();
    for (Camera* cam : scene.all<Camera>())
        if (cam->enabled && cam->active()) cameras_.push_back(cam);
    sortStable(cameras_, [](const Camera* c) { return c->depth; });
    for (Camera* cam : cameras_) cam->aspect = float(outW) / float(outH);
    updateRasterScale(outH);
}

void Renderer::collect(Scene& scene) {
    items_.clear();
    for (Component* c : scene.activeComponents())
        if (auto* r = dynamic_cast<const Renderable*>(c)) r->draw(items_);
    auto& items = items_.items();
    if (standingIn_ && !complete_)
        for (DrawItem& d : items)
            if (d.sprite >= 0 && size_t(d.sprite) < standIn_.size() && standIn_[size_t(d.sprite)] >= 0) {
                d.sprite = standIn_[size_t(d.sprite)];
                ++stats_.standIns;
            }
    order_.resize(items.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&items](uint32_t a, uint32_t b) {
        const DrawItem& x = items[a];
        const DrawItem& y = items[b];
        if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
        if (x.tieBreak != y.tieBreak) return x.tieBreak < y.tieBreak;
        return a < b;
    });
}

void Renderer::renderFrame(Scene& scene, bool complete) {
    stats_ = {};
    ++frame_;
    int outW = 0, outH = 0;
    if (!outputSize(outW, outH)) return;
    complete_ = complete;
    frameStartMs_ = nowMs();

    setUpFrame(scene, outW, outH);
    queueWanted();
    adoptPrepared();
    updateStandIns();

    // Under an overlay that covers the whole window (the loading cover) nothing of the world is
    // seen: art still being made ahead is left out however long it takes (see leftOut), so no
    // frame there waits for a worker or rasterises a world's art itself.
    covered_ = false;
    for (Overlay* o : overlays_) covered_ = o->coversWindow(outW, outH) || covered_;
    SDL_RenderSetClipRect(target_, nullptr);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    Color bg = cameras_.empty() ? Color{0, 0, 0, 1} : cameras_.front()->background;
    if (cameras_.empty() || !(software_ && composite(scene, bg, outW, outH))) {
        SDL_SetRenderDrawColor(target_, channel(bg.r), channel(bg.g), channel(bg.b), 255);
        SDL_RenderClear(target_);
        if (!cameras_.empty()) {
            collect(scene);
            stats_.items = items_.items().size();
            for (Camera* cam : cameras_) {
                drawThrough(*cam, outW, outH);
            }
            stats_.cameras = cameras_.size();
        }
    }

    overlayOrder_.assign(overlays_.begin(), overlays_.end());
    sortStable(overlayOrder_, [](const Overlay* o) { return o->overlayOrder(); });
    // The overlays' images go straight into the target's pixels where the renderer can write them.
    SDL_Surface* direct = software_ ? windowPixels(outW, outH) : nullptr;
    if (direct && !SDL_MUSTLOCK(direct)) overlayPixels_ = {static_cast<uint32_t*>(direct->pixels), direct->pitch / 4, outW, outH};
    for (Overlay* o : overlayOrder_) {
        SDL_RenderSetClipRect(target_, nullptr);
        SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
        o->drawOverlay(target_, *this, outW, outH);
    }
    overlayPixels_ = {};
    stats_.overlays = overlayOrder_.size();
    complete_ = false;
}

// Where a draw item lands on the screen through a camera, or false when it is not drawn.
bool Renderer::place(const DrawItem& d, const Camera& cam, int outW, int outH, Placement& p) const {
    if (d.sprite < 0 || size_t(d.sprite) >= art_.size() || d.color.a <= 0 || d.fillX <= 0) return false;
    const Vec2 centre = cam.object().position().xy() + cam.shakeOffset;
    const float ppu = float(outH) / (2.0f * cam.viewHalfHeight());  // screen pixels per world unit
    const Vec2 size = art_.info(d.sprite).sizeUnits;
    p.w = size.x * std::fabs(d.scale.x) * ppu;  // the whole sprite, before the fill
    p.h = size.y * std::fabs(d.scale.y) * ppu;
    if (p.w <= 0 || p.h <= 0) return false;
    p.x = 0.5f * float(outW) + (d.position.x - centre.x) * ppu;
    p.y = 0.5f * float(outH) - (d.position.y - centre.y) * ppu;
    // Rough visibility: the circle around the sprite against the screen.
    const float radius = 0.5f * std::sqrt(p.w * p.w + p.h * p.h);
    if (p.x + radius < 0 || p.x - radius > float(outW) || p.y + radius < 0 || p.y - radius > float(outH)) return false;
    p.fill = std::min(1.0f, d.fillX);
    p.mirrorX = d.scale.x < 0;
    p.mirrorY = d.scale.y < 0;
    return true;
}

void Renderer::drawThrough(const Camera& cam, int outW, int outH) {
    if (!(cam.orthoSize > 0)) return;
    const auto& items = items_.items();
    for (uint32_t index : order_) {
        const DrawItem& d = items[index];
        Placement p;
        if (!place(d, cam, outW, outH, p)) continue;
        if (leftOut(d.sprite)) {
            ++stats_.leftOut;
            continue;
        }
        Entry* e = entry(d.sprite);
        SDL_Texture* texture = e ? textureOf(*e) : nullptr;
        if (!texture) continue;
        const float w = p.w, h = p.h;
        SDL_Rect src{0, 0, std::max(1, int(std::lround(float(e->width) * p.fill))), e->height};
        const float fw = w * p.fill;
        // The filled part starts at the sprite's own left edge, which a mirrored sprite shows on the right.
        SDL_FRect dst{p.mirrorX ? p.x + 0.5f * w - fw : p.x - 0.5f * w, p.y - 0.5f * h, fw, h};
        SDL_FPoint pivot{p.mirrorX ? fw - 0.5f * w : 0.5f * w, 0.5f * h};
        int flip = (p.mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (p.mirrorY ? SDL_FLIP_VERTICAL : 0);

        const uint8_t alpha = channel(d.color.a);
        SDL_SetTextureColorMod(texture, channel(d.color.r), channel(d.color.g), channel(d.color.b));
        SDL_SetTextureAlphaMod(texture, alpha);
        if (d.rotation == 0 && flip == 0) {
            // Only the part of the sprite that has pixels is copied, and a fully opaque sprite at
            // full alpha without blending.
            const float kx = w / float(e->width), ky = h / float(e->height);
            SDL_Rect part;
            if (!SDL_IntersectRect(&src, &e->visible, &part)) continue;
            SDL_FRect to{dst.x + float(part.x) * kx, dst.y + float(part.y) * ky, float(part.w) * kx, float(part.h) * ky};
            const bool solid = e->opaque && alpha == 255;
            if (solid) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopyF(target_, texture, &part, &to);
            if (solid) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        } else {
            // World rotation is counter-clockwise; SDL turns clockwise on a screen whose y points down.
            SDL_RenderCopyExF(target_, texture, &src, &dst, -double(d.rotation), &pivot, SDL_RendererFlip(flip));
        }
        ++stats_.drawn;
    }
}

// ---- the software compositor

Renderer::Tint Renderer::Tint::of(Color c) {
    const float a = clamp01(c.a);
    Tint t;
    t.k[0] = channel(c.b * a);
    t.k[1] = channel(c.g * a);
    t.k[2] = channel(c.r * a);
    t.k[3] = channel(a);
    return t;
}

// The window's own pixels when the compositor can write the world straight into them: a
// software renderer drawing to a window whose surface has the picture's layout and size.
SDL_Surface* Renderer::windowPixels(int outW, int outH) const {
    if (!window_ && !surface_) return nullptr;
    SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : surface_;
    if (!s || s->w != outW || s->h != outH || s->format->BytesPerPixel != 4 || s->format->Rmask != 0xFF0000 ||
        s->format->Gmask != 0x00FF00 || s->format->Bmask != 0x0000FF)
        return nullptr;
    return s;
}

// Whether the first item the first camera draws is an opaque sprite copied over the whole
// picture (the sky): then nothing of the background shows and it need not be filled.
bool Renderer::firstItemCoversPicture(int outW, int outH) {
    const auto& items = items_.items();
    Camera* cam = cameras_.front();
    if (!(cam->orthoSize > 0)) return false;
    for (uint32_t index : order_) {
        const DrawItem& d = items[index];
        Placement p;
        if (!place(d, *cam, outW, outH, p) || leftOut(d.sprite)) continue;
        Entry* e = compositorEntry(d.sprite);
        if (!e || e->pixels.empty() || !Tint::of(d.color).white() || p.fill < 1 || !copiesUnscaled(d, p, *e)) return false;
        // Every row that lands in the picture is opaque across its whole width (the art's own
        // soft last row or column may lie outside).
        int x0 = 0, y0 = 0, cols = 0;
        copyPlace(*e, p, x0, y0, cols);
        if (y0 > 0 || y0 + e->height < outH) return false;
        for (int y = -y0; y < outH - y0; ++y) {
            const Span& span = e->spans[size_t(y)];
            if (!span.opaque || span.first > -x0 || span.end < outW - x0) return false;
        }
        return true;
    }
    return false;
}

bool Renderer::copiesUnscaled(const DrawItem& d, const Placement& p, const Entry& e) {
    // Drawn at its own size (within a pixel, or half a percent for large sprites).
    const float slack = std::max(1.0f, 0.005f * float(std::max(e.width, e.height)));
    return d.rotation == 0 && !p.mirrorX && !p.mirrorY && std::fabs(p.w - float(e.width)) <= slack &&
           std::fabs(p.h - float(e.height)) <= slack;
}

bool Renderer::composite(Scene& scene, Color background, int outW, int outH) {
    // Straight into the window where it can (the window then gets one copy of the world, not
    // two), else into a picture that is copied to the target in one piece.
    SDL_Surface* direct = windowPixels(outW, outH);
    Picture pic{};
    if (direct) {
        SDL_RenderFlush(target_);  // what the renderer still holds lands first
        if (SDL_MUSTLOCK(direct) && SDL_LockSurface(direct) != 0) return false;
        pic = {static_cast<uint32_t*>(direct->pixels), direct->pitch / 4, outW, outH};
    } else {
        if (!picture_ || pictureW_ != outW || pictureH_ != outH) {
            if (picture_) SDL_DestroyTexture(picture_);
            picture_ = SDL_CreateTexture(target_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, outW, outH);
            pictureW_ = outW;
            pictureH_ = outH;
            if (!picture_) return false;
            SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
        }
        void* memory = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(picture_, nullptr, &memory, &pitch) != 0) return false;
        pic = {static_cast<uint32_t*>(memory), pitch / 4, outW, outH};
    }

    collect(scene);
    stats_.items = items_.items().size();
    stats_.backgroundFilled = !firstItemCoversPicture(outW, outH);
    fillBackground_ = stats_.backgroundFilled;
    backgroundPixel_ = uint32_t(channel(background.r)) << 16 | uint32_t(channel(background.g)) << 8 | channel(background.b);
    const auto& items = items_.items();
    draws_.clear();
    for (Camera* cam : cameras_) {
        if (!(cam->orthoSize > 0)) continue;
        for (uint32_t index : order_) {
            const DrawItem& d = items[index];
            Placement p;
            if (!place(d, *cam, outW, outH, p)) continue;
            if (leftOut(d.sprite)) {
                ++stats_.leftOut;
                continue;
            }
            Entry* e = compositorEntry(d.sprite);
            if (!e || e->pixels.empty()) continue;
            Draw w;
            w.e = e;
            w.p = p;
            w.tint = Tint::of(d.color);
            w.rotation = d.rotation;
            // Drawn at its own size: copied row by row, as is a stretched sprite's copy at its
            // drawn size; anything else is resampled.
            if (copiesUnscaled(d, p, *e)) {
                w.copy = true;
                w.tinted = steadyTint(*e, w.tint, d.sprite);
            } else if (Entry* copy = d.rotation == 0 ? stretchedCopy(d.sprite, *e, p) : nullptr) {
                w.e = copy;
                w.copy = true;
                w.tinted = steadyTint(*copy, w.tint, -1);
                ++stats_.stretched;
            }
            if (w.copy) {
                int x0 = 0, cols = 0;
                copyPlace(*w.e, w.p, x0, w.top, cols);
                w.bottom = w.top + w.e->height;
            } else {
                resampledRows(w.p, w.rotation, w.top, w.bottom);
            }
            draws_.push_back(w);
            ++stats_.drawn;
        }
    }
    findOccluders(outW, outH);
    drawBands(pic);
    stats_.cameras = cameras_.size();
    if (direct) {
        if (SDL_MUSTLOCK(direct)) SDL_UnlockSurface(direct);
    } else {
        SDL_UnlockTexture(picture_);
        SDL_RenderCopy(target_, picture_, nullptr, nullptr);
    }
    return true;
}

size_t Renderer::drawBand(const Picture& pic, int top, int bottom) const {
    if (fillBackground_)
        for (int y = top; y < bottom; ++y) std::fill_n(pic.row(y), pic.w, backgroundPixel_);
    size_t hidden = 0;
    for (size_t i = 0; i < draws_.size(); ++i) {
        const Draw& w = draws_[i];
        if (w.bottom <= top || w.top >= bottom) continue;
        if (w.copy)
            copyInto(pic, *w.e, w.p, w.tint, w.tinted, i, top, bottom, hidden);
        else
            resampleInto(pic, *w.e, w.p, w.rotation, w.tint, false, top, bottom);
    }
    return hidden;
}

void Renderer::drawBands(const Picture& pic) {
    // Half the processors and one, at most four: the art workers, the sound and the display
    // keep processors of their own.
    static const size_t automatic = processorCount() == 1 ? 1 : std::min<size_t>(processorCount() / 2 + 1, 4);
    const int rows = std::max(1, bandRows);
    const size_t bands = size_t((pic.h + rows - 1) / rows);
    const size_t threads = bandThreads > 0 ? size_t(bandThreads) : automatic;
    stats_.bands = bands;
    stats_.bandThreads = threads;
    if (threads > 1 && (!bands_ || bands_->drawing() != threads)) {
        bands_.reset();
        bands_ = std::make_unique<Bands>(threads - 1);
    }
    if (threads <= 1 || bands <= 1) {
        for (int top = 0; top < pic.h; top += rows) stats_.hidden += drawBand(pic, top, std::min(pic.h, top + rows));
        return;
    }
    stats_.hidden += bands_->draw(*this, pic, rows);
}

const std::vector<uint32_t>* Renderer::steadyTint(Entry& e, const Tint& tint, SpriteId id) {
    // A large sprite drawn in the same colour frame after frame (a hazed scenery layer) keeps a
    // copy of its pixels with the colour in them, made once the colour has held for a while.
    if (tint.white() || e.pixels.size() < kTintCopyPixels) return nullptr;
    if (e.tintCopyOf == tint) return &e.tintCopy;
    if (!(e.tintSeen == tint)) {
        e.tintSeen = tint;
        e.tintFrames = 0;
    }
    if (e.tintSeenIn != frame_) {
        e.tintSeenIn = frame_;
        if (++e.tintFrames < kSteadyFrames) return nullptr;
    } else {
        return nullptr;
    }
    Preparer* workers = id >= 0 ? aheadWorkers() : nullptr;
    if (workers && e.tintAsked == tint) return nullptr;  // being made
    // One copy a frame, of any kind: the layers of a world that has just come in reach their
    // count together.
    if (madeVariantIn_ == frame_) return nullptr;
    madeVariantIn_ = frame_;
    if (workers) {
        // Made on a worker; drawn tinted pixel by pixel until it is taken in.
        e.tintAsked = tint;
        Preparer::Job job;
        job.kind = Preparer::Kind::Tinted;
        job.id = id;
        job.generation = generation_;
        job.source.pixels = e.pixels;
        job.colour = tint;
        workers->add(std::move(job));
        return nullptr;
    }
    e.tintCopy.resize(e.pixels.size());
    for (size_t i = 0; i < e.pixels.size(); ++i) e.tintCopy[i] = tintPixel(e.pixels[i], tint.k);
    e.tintCopyOf = tint;
    return &e.tintCopy;
}

void Renderer::copyPlace(const Entry& e, const Placement& p, int& x0, int& y0, int& cols) {
    x0 = int(std::lround(p.x - 0.5f * float(e.width)));
    y0 = int(std::lround(p.y - 0.5f * float(e.height)));
    cols = std::max(1, int(std::lround(float(e.width) * p.fill)));
}

void Renderer::findOccluders(int outW, int outH) {
    // The largest sprites copied at full alpha (a colour's alpha of 1 keeps their opaque pixels
    // opaque, tinted or not): what they cover of a row is overwritten whatever was under it.
    occluders_.clear();
    if (!skipHidden) return;
    for (size_t i = 0; i < draws_.size(); ++i) {
        const Draw& w = draws_[i];
        if (!w.copy || w.tint.k[3] != 255 || w.e->pixels.size() < kOccluderMinPixels) continue;
        Occluder o;
        o.draw = i;
        o.e = w.e;
        copyPlace(*w.e, w.p, o.x0, o.y0, o.cols);
        SDL_Rect sprite{o.x0, o.y0, std::min(o.cols, w.e->width), w.e->height}, screen{0, 0, outW, outH};
        if (!SDL_IntersectRect(&sprite, &screen, &o.box)) continue;
        const auto size = [](const Occluder& k) { return size_t(k.box.w) * size_t(k.box.h); };
        if (occluders_.size() < kMaxOccluders) {
            occluders_.push_back(o);
        } else {
            auto smallest = std::min_element(occluders_.begin(), occluders_.end(),
                                             [&](const Occluder& a, const Occluder& b) { return size(a) < size(b); });
            if (size(*smallest) >= size(o)) continue;
            occluders_.erase(smallest);
            occluders_.push_back(o);
        }
    }
}

void Renderer::copyInto(const Picture& pic, const Entry& e, const Placement& p, const Tint& given,
                        const std::vector<uint32_t>* tintedPixels, size_t draw, int top, int bottom, size_t& hiddenPixels) const {
    const std::vector<uint32_t>& source = tintedPixels ? *tintedPixels : e.pixels;
    const Tint tint = tintedPixels ? Tint{} : given;
    // A row opaque in the sprite is opaque in its tinted copy only if the colour is.
    const bool opaqueStays = !tintedPixels || given.k[3] == 255;
    int x0 = 0, y0 = 0, cols = 0;
    copyPlace(e, p, x0, y0, cols);
    const int yBegin = std::max({0, -y0, top - y0}), yEnd = std::min({e.height, pic.h - y0, bottom - y0});
    if (yBegin >= yEnd) return;
    // The occluders drawn after this over any part of it.
    const Occluder* above[kMaxOccluders];
    size_t aboveCount = 0;
    const SDL_Rect box{x0, y0, std::min(cols, e.width), e.height};
    for (const Occluder& o : occluders_)
        if (draw != size_t(-1) && o.draw > draw && SDL_HasIntersection(&o.box, &box)) above[aboveCount++] = &o;
    for (int y = yBegin; y < yEnd; ++y) {
        const Span span = e.spans[size_t(y)];
        const int xBegin = std::max({span.first, -x0, 0}), xEnd = std::min({span.end, cols, pic.w - x0});
        if (xBegin >= xEnd) continue;
        const uint32_t* row = source.data() + size_t(y) * size_t(e.width);
        uint32_t* d = pic.row(y0 + y) + x0;
        auto put = [&](int from, int to) {
            if (span.opaque && opaqueStays && tint.white())
                std::memcpy(d + from, row + from, sizeof(uint32_t) * size_t(to - from));
            else if (tint.white())
                blendSpan<false>(d + from, row + from, to - from, tint.k);
            else
                blendSpan<true>(d + from, row + from, to - from, tint.k);
        };
        // The parts of [xBegin, xEnd) that later occluders overwrite, in this sprite's columns,
        // in order; what lies between them is drawn.
        int hidden[kMaxOccluders][2];
        size_t count = 0;
        const int screenY = y0 + y;
        for (size_t k = 0; k < aboveCount; ++k) {
            const Occluder& o = *above[k];
            if (screenY < o.box.y || screenY >= o.box.y + o.box.h) continue;
            const Span cover = o.e->spans[size_t(screenY - o.y0)];
            const int from = std::max(xBegin, o.x0 + cover.solidFirst - x0), to = std::min(xEnd, o.x0 + std::min(cover.solidEnd, o.cols) - x0);
            if (from >= to) continue;
            size_t at = count++;
            for (; at > 0 && hidden[at - 1][0] > from; --at) {
                hidden[at][0] = hidden[at - 1][0];
                hidden[at][1] = hidden[at - 1][1];
            }
            hidden[at][0] = from;
            hidden[at][1] = to;
        }
        int x = xBegin;
        for (size_t k = 0; k < count; ++k) {
            if (hidden[k][0] > x) put(x, hidden[k][0]);
            if (hidden[k][1] > x) {
                hiddenPixels += size_t(hidden[k][1] - std::max(x, hidden[k][0]));
                x = hidden[k][1];
            }
        }
        if (x < xEnd) put(x, xEnd);
    }
}

void Renderer::resampledRows(const Placement& p, float rotation, int& top, int& bottom) {
    const float radians = rotation * 3.14159265358979f / 180.0f;
    const float hw = 0.5f * p.w, hh = 0.5f * p.h;
    const float ey = std::fabs(std::sin(radians)) * hw + std::fabs(std::cos(radians)) * hh;
    top = int(std::floor(p.y - ey));
    bottom = int(std::ceil(p.y + ey)) + 1;
}

void Renderer::resampleInto(const Picture& pic, const Entry& e, const Placement& p, float rotation, const Tint& tint, bool alone,
                            int top, int bottom) {
    // Screen point = centre + M * local point, with M the turn on a screen whose y points down;
    // each covered pixel maps back through M's transpose into the sprite and samples it
    // bilinearly, texels outside the sprite (or past its fill) counting as transparent.
    const float radians = rotation * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float hw = 0.5f * p.w, hh = 0.5f * p.h;
    const float ex = std::fabs(c) * hw + std::fabs(s) * hh;
    int rowsTop = 0, rowsBottom = 0;
    resampledRows(p, rotation, rowsTop, rowsBottom);
    const int xBegin = std::max(0, int(std::floor(p.x - ex))), xEnd = std::min(pic.w, int(std::ceil(p.x + ex)) + 1);
    const int yBegin = std::max({0, rowsTop, top}), yEnd = std::min({pic.h, rowsBottom, bottom});
    const int cols = std::max(1, int(std::lround(float(e.width) * p.fill)));
    const int rows = e.height;
    // Texel coordinates (in 1/256 texel) step by (du, dv) per screen pixel to the right.
    const float kx = float(e.width) / p.w * (p.mirrorX ? -1.0f : 1.0f), ky = float(e.height) / p.h * (p.mirrorY ? -1.0f : 1.0f);
    const float ox = p.mirrorX ? float(e.width) : 0.0f, oy = p.mirrorY ? float(e.height) : 0.0f;
    const auto du = int32_t(std::lround(c * kx * 256.0f)), dv = int32_t(std::lround(s * ky * 256.0f));
    const uint32_t* px = e.pixels.data();
    auto at = [&](int x, int y) -> uint32_t {
        return unsigned(x) < unsigned(cols) && unsigned(y) < unsigned(rows) ? px[size_t(y) * size_t(e.width) + size_t(x)] : 0;
    };
    auto put = [&](uint32_t* to, uint32_t texelValue) {
        const uint32_t texel = tint.white() ? texelValue : tintPixel(texelValue, tint.k);
        *to = alone ? texel : over(texel, *to);
    };
    for (int y = yBegin; y < yEnd; ++y) {
        uint32_t* row = pic.row(y);
        const float dy = float(y) + 0.5f - p.y, dx = float(xBegin) + 0.5f - p.x;
        // From the sprite's top left, in texels, less half a texel for the bilinear centres.
        const float tx = ox + (c * dx - s * dy + hw) * kx - 0.5f, ty = oy + (s * dx + c * dy + hh) * ky - 0.5f;
        auto u = int32_t(std::lround(tx * 256.0f)), v = int32_t(std::lround(ty * 256.0f));
        if (dv == 0) {
            // Not turned (scaled or mirrored): the row samples the same two texel rows throughout.
            const int iy = v >> 8;
            if (iy < -1 || iy >= rows) continue;
            const uint32_t fy = uint32_t(v) & 0xFF;
            const uint32_t* above = iy >= 0 ? px + size_t(iy) * size_t(e.width) : nullptr;
            const uint32_t* below = iy + 1 < rows ? px + size_t(iy + 1) * size_t(e.width) : nullptr;
            auto tap = [cols](const uint32_t* r, int x) -> uint32_t { return r && unsigned(x) < unsigned(cols) ? r[x] : 0; };
            for (int x = xBegin; x < xEnd; ++x, u += du) {
                const int ix = u >> 8;
                if (ix < -1 || ix >= cols) continue;
                const uint32_t a = tap(above, ix), b = tap(above, ix + 1), c0 = tap(below, ix), d = tap(below, ix + 1);
                if (!(a | b | c0 | d)) continue;
                const uint32_t fx = uint32_t(u) & 0xFF;
                if (const uint32_t texelValue = lerp(lerp(a, b, fx), lerp(c0, d, fx), fy)) put(row + x, texelValue);
            }
            continue;
        }
        for (int x = xBegin; x < xEnd; ++x, u += du, v += dv) {
            const int ix = u >> 8, iy = v >> 8;  // arithmetic shift: floor
            if (ix < -1 || iy < -1 || ix >= cols || iy >= rows) continue;
            const uint32_t fx = uint32_t(u) & 0xFF, fy = uint32_t(v) & 0xFF;
            if (const uint32_t texelValue = lerp(lerp(at(ix, iy), at(ix + 1, iy), fx), lerp(at(ix, iy + 1), at(ix + 1, iy + 1), fx), fy))
                put(row + x, texelValue);
        }
    }
}

}  // namespace lm
