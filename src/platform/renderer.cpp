#include "platform/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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
// same layout take the software renderer's fastest blending loops.
SDL_Surface* inDrawingFormat(SDL_Surface* surface) {
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}
}  // namespace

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

Renderer::Renderer(const ArtLibrary& art) : art_(art) {
    items_.items().reserve(1024);
    order_.reserve(1024);
    cameras_.reserve(4);
    overlays_.reserve(16);
    overlayOrder_.reserve(16);
}

Renderer::~Renderer() { dropTextures(); }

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

void Renderer::dropTextures() {
    for (auto& e : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

void Renderer::updateRasterScale(int outputHeight) {
    if (software_ && !cameras_.empty()) {
        // A software target copies a texture drawn at its own pixel size several times faster
        // than one it must scale: rasterise at the size the world camera shows (the camera with
        // the closest view, when there are several).
        float ortho = 0;
        for (const Camera* c : cameras_)
            if (c->orthoSize > 0 && (ortho == 0 || c->orthoSize < ortho)) ortho = c->orthoSize;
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

Renderer::Entry* Renderer::entry(SpriteId id) {
    if (!target_ || id < 0 || size_t(id) >= art_.size()) return nullptr;
    if (entries_.size() < art_.size()) entries_.resize(art_.size());
    Entry& e = entries_[size_t(id)];
    if (e.texture || e.failed) return &e;

    const SpriteInfo& info = art_.info(id);
    float scale = rasterScale_;
    // A sprite larger than the renderer's biggest texture (the long starting platform on a dense
    // screen) is rasterised at the largest size that fits and stretched when drawn.
    const float pxW = info.sizeUnits.x * ArtLibrary::kPixelsPerUnit, pxH = info.sizeUnits.y * ArtLibrary::kPixelsPerUnit;
    if (maxTextureW_ > 0 && pxW * scale > float(maxTextureW_)) scale = float(maxTextureW_) / pxW;
    if (maxTextureH_ > 0 && pxH * scale > float(maxTextureH_)) scale = float(maxTextureH_) / pxH;
    int w = std::max(1, int(std::floor(pxW * scale + 0.999f)));
    int h = std::max(1, int(std::floor(pxH * scale + 0.999f)));
    if (maxTextureW_ > 0) w = std::min(w, maxTextureW_);
    if (maxTextureH_ > 0) h = std::min(h, maxTextureH_);
    SDL_Surface* surface = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(info.file.string().c_str(), "rb")) {
        surface = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
    }
    if (surface && info.tint != Color::white()) surface = tinted(surface, info.tint);
    if (surface) surface = inDrawingFormat(surface);
    if (surface) {
        e.texture = SDL_CreateTextureFromSurface(target_, surface);
        e.width = surface->w;
        e.height = surface->h;
        measureCoverage(surface, e);
        SDL_FreeSurface(surface);
    }
    if (!e.texture) {
        e.failed = true;
        std::fprintf(stderr, "lollimere: cannot draw art file %s: %s\n", info.file.string().c_str(), SDL_GetError());
        return &e;
    }
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    return &e;
}

SDL_Texture* Renderer::texture(SpriteId id) {
    Entry* e = entry(id);
    return e ? e->texture : nullptr;
}

size_t Renderer::prepareTextures(SpriteId first, size_t count) {
    size_t failed = 0;
    for (size_t i = 0; i < count; ++i) {
        Entry* e = entry(SpriteId(size_t(first) + i));
        if (!e || !e->texture) ++failed;
    }
    return failed;
}

void Renderer::onRender(Scene& scene) {
    if (drawEveryFrame) renderFrame(scene);
}

void Renderer::collect(Scene& scene) {
    items_.clear();
    for (Component* c : scene.activeComponents())
        if (auto* r = dynamic_cast<const Renderable*>(c)) r->draw(items_);
    auto& items = items_.items();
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

void Renderer::renderFrame(Scene& scene) {
    stats_ = {};
    if (!target_) return;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(target_, &outW, &outH);
    if (outW <= 0 || outH <= 0) return;

    cameras_.clear();
    for (Camera* cam : scene.all<Camera>())
        if (cam->enabled && cam->active()) cameras_.push_back(cam);
    sortStable(cameras_, [](const Camera* c) { return c->depth; });
    updateRasterScale(outH);

    SDL_RenderSetClipRect(target_, nullptr);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    Color bg = cameras_.empty() ? Color{0, 0, 0, 1} : cameras_.front()->background;
    SDL_SetRenderDrawColor(target_, channel(bg.r), channel(bg.g), channel(bg.b), 255);
    SDL_RenderClear(target_);

    if (!cameras_.empty()) {
        collect(scene);
        stats_.items = items_.items().size();
        for (Camera* cam : cameras_) {
            cam->aspect = float(outW) / float(outH);
            drawThrough(*cam, outW, outH);
        }
        stats_.cameras = cameras_.size();
    }

    overlayOrder_.assign(overlays_.begin(), overlays_.end());
    sortStable(overlayOrder_, [](const Overlay* o) { return o->overlayOrder(); });
    for (Overlay* o : overlayOrder_) {
        SDL_RenderSetClipRect(target_, nullptr);
        SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
        o->drawOverlay(target_, *this, outW, outH);
    }
    stats_.overlays = overlayOrder_.size();
}

void Renderer::drawThrough(const Camera& cam, int outW, int outH) {
    if (!(cam.orthoSize > 0)) return;
    const Vec2 centre = cam.object().position().xy() + cam.shakeOffset;
    const float ppu = float(outH) / (2.0f * cam.orthoSize);  // screen pixels per world unit
    const float halfW = 0.5f * float(outW), halfH = 0.5f * float(outH);
    const auto& items = items_.items();

    for (uint32_t index : order_) {
        const DrawItem& d = items[index];
        if (d.sprite < 0 || size_t(d.sprite) >= art_.size() || d.color.a <= 0 || d.fillX <= 0) continue;
        const Vec2 size = art_.info(d.sprite).sizeUnits;
        const float w = size.x * std::fabs(d.scale.x) * ppu;  // the whole sprite, before the fill
        const float h = size.y * std::fabs(d.scale.y) * ppu;
        if (w <= 0 || h <= 0) continue;
        const float sx = halfW + (d.position.x - centre.x) * ppu;
        const float sy = halfH - (d.position.y - centre.y) * ppu;
        // Rough visibility: the circle around the sprite against the screen.
        const float radius = 0.5f * std::sqrt(w * w + h * h);
        if (sx + radius < 0 || sx - radius > float(outW) || sy + radius < 0 || sy - radius > float(outH)) continue;

        Entry* e = entry(d.sprite);
        if (!e || !e->texture) continue;
        const float fill = std::min(1.0f, d.fillX);
        const bool mirrorX = d.scale.x < 0, mirrorY = d.scale.y < 0;
        SDL_Rect src{0, 0, std::max(1, int(std::lround(float(e->width) * fill))), e->height};
        const float fw = w * fill;
        // The filled part starts at the sprite's own left edge, which a mirrored sprite shows on the right.
        SDL_FRect dst{mirrorX ? sx + 0.5f * w - fw : sx - 0.5f * w, sy - 0.5f * h, fw, h};
        SDL_FPoint pivot{mirrorX ? fw - 0.5f * w : 0.5f * w, 0.5f * h};
        int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);

        const uint8_t alpha = channel(d.color.a);
        SDL_SetTextureColorMod(e->texture, channel(d.color.r), channel(d.color.g), channel(d.color.b));
        SDL_SetTextureAlphaMod(e->texture, alpha);
        if (d.rotation == 0 && flip == 0) {
            // Only the part of the sprite that has pixels is copied; on a software target a copy
            // within a pixel of the texture's own size is made at exactly that size, which skips
            // scaling.
            const float kx = w / float(e->width), ky = h / float(e->height);
            SDL_Rect part;
            if (!SDL_IntersectRect(&src, &e->visible, &part)) continue;
            SDL_FRect to{dst.x + float(part.x) * kx, dst.y + float(part.y) * ky, float(part.w) * kx, float(part.h) * ky};
            if (software_ && std::fabs(to.w - float(part.w)) < 1 && std::fabs(to.h - float(part.h)) < 1)
                to = {std::round(to.x), std::round(to.y), float(part.w), float(part.h)};
            const bool solid = e->opaque && alpha == 255;
            if (solid) SDL_SetTextureBlendMode(e->texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopyF(target_, e->texture, &part, &to);
            if (solid) SDL_SetTextureBlendMode(e->texture, SDL_BLENDMODE_BLEND);
        } else {
            // World rotation is counter-clockwise; SDL turns clockwise on a screen whose y points down.
            SDL_RenderCopyExF(target_, e->texture, &src, &dst, -double(d.rotation), &pivot, SDL_RendererFlip(flip));
        }
        ++stats_.drawn;
    }
}

}  // namespace lm
