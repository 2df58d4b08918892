#include "platform/ui_canvas.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/art_library.h"
#include "platform/renderer.h"

namespace lm {

UiCanvas::UiCanvas(Scene& scene) : scene_(scene) {
    scaling_ = uiScalingFor(pixelWidth_, pixelHeight_);
    queue_.reserve(64);
    pressedLooks_.reserve(2 * fingers_.size());
    scene_.addSubsystem(this);
    scene_.provide<UiCanvas>(this);
    scene_.provide<PointerSink>(this);
    scene_.provide<ClickService>(this);
    syncRenderer();
}

UiCanvas::~UiCanvas() {
    // A renderer that is no longer the scene's has gone with its presentation.
    if (renderer_ && scene_.service<Renderer>() == renderer_) renderer_->removeOverlay(this);
    scene_.removeSubsystem(this);
    if (scene_.service<UiCanvas>() == this) scene_.provide<UiCanvas>(nullptr);
    if (scene_.service<PointerSink>() == this) scene_.provide<PointerSink>(nullptr);
    if (scene_.service<ClickService>() == this) scene_.provide<ClickService>(nullptr);
}

void UiCanvas::syncRenderer() {
    Renderer* r = scene_.service<Renderer>();
    if (r == renderer_) return;
    renderer_ = r;
    if (renderer_) renderer_->addOverlay(this);
}

void UiCanvas::setWindowSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    pixelWidth_ = w;
    pixelHeight_ = h;
    scaling_ = uiScalingFor(w, h);
}

Vec2 UiCanvas::canvasPoint(float nx, float ny) const { return {nx * scaling_.width, (1 - ny) * scaling_.height}; }

Vec2 UiCanvas::windowPoint(Vec2 p) const { return {p.x / scaling_.width, 1 - p.y / scaling_.height}; }

// ---------------------------------------------------------------- the widget tree

bool UiCanvas::treeChanged() const {
    if (scene_.structureChanges() != structureSeen_) return true;
    for (uint32_t i : scrollNodes_)
        if (nodes_[i].scroll->content != nodes_[i].contentSeen) return true;
    return false;
}

// Whatever places every widget at once: the first layout, a widget shown or hidden, the window.
bool UiCanvas::placedFromElsewhere() const {
    return !laidOut_ || scene_.watchedActivityChanges() != activitySeen_ || scaling_.scale != scalingSeen_.scale ||
           scaling_.width != scalingSeen_.width || scaling_.height != scalingSeen_.height;
}

bool UiCanvas::movedSinceLaidOut(const Node& n) const {
    const UiRect& r = *n.rect;
    if (r.anchor != n.anchorSeen || !(r.position == n.positionSeen) || !(r.size == n.sizeSeen) ||
        !(r.pivot == n.pivotSeen))
        return true;
    if (n.button && !(n.button->tint() == n.buttonTintSeen)) return true;
    return n.scroll && n.scroll->position_ != n.scrollSeen;
}

// Reads the widget objects into scene-tree order. Runs when widgets are made, moved to another
// parent or given components, not in steady play.
void UiCanvas::readTree() {
    nodes_.clear();
    graphics_.clear();
    scrollNodes_.clear();
    structureSeen_ = scene_.structureChanges();
    laidOut_ = false;

    std::unordered_map<const SceneObject*, uint32_t> rootOrder;
    uint32_t r = 0;
    for (const auto& o : scene_.objects())
        if (!o->parent()) rootOrder.emplace(o.get(), r++);

    // Each widget's path from its root: the root's place, then the child index at every level.
    struct Entry {
        UiRect* rect;
        std::vector<uint32_t> path;
    };
    std::vector<Entry> entries;
    for (UiRect* rect : scene_.all<UiRect>()) {
        SceneObject* obj = &rect->object();
        if (obj->get<UiRect>() != rect) continue;  // a second UiRect on an object is ignored
        Entry e{rect, {}};
        for (SceneObject* o = obj; o; o = o->parent()) {
            if (SceneObject* p = o->parent()) {
                const auto& sib = p->children();
                e.path.push_back(uint32_t(std::find(sib.begin(), sib.end(), o) - sib.begin()));
            } else {
                e.path.push_back(rootOrder[o]);
            }
        }
        std::reverse(e.path.begin(), e.path.end());
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });

    std::unordered_map<const SceneObject*, int> index;
    nodes_.reserve(entries.size());
    for (const Entry& e : entries) {
        Node n;
        n.rect = e.rect;
        n.object = &e.rect->object();
        n.parentObject = n.object->parent();
        n.componentCount = n.object->components().size();
        for (SceneObject* a = n.parentObject; a && n.parent < 0; a = a->parent())
            if (auto it = index.find(a); it != index.end()) n.parent = it->second;
        n.button = n.object->get<UiButton>();
        n.scroll = n.object->get<UiScrollView>();
        n.contentSeen = n.scroll ? n.scroll->content : nullptr;
        n.firstGraphic = uint32_t(graphics_.size());
        for (const auto& c : n.object->components())
            if (auto* g = dynamic_cast<UiGraphic*>(c.get())) graphics_.push_back(g);
        n.graphicCount = uint32_t(graphics_.size()) - n.firstGraphic;
        const int self = int(nodes_.size());
        const Node* p = n.parent >= 0 ? &nodes_[size_t(n.parent)] : nullptr;
        n.nearestButton = n.button ? self : (p ? p->nearestButton : -1);
        n.nearestScroll = n.scroll ? self : (p ? p->nearestScroll : -1);
        index.emplace(n.object, self);
        n.object->watchActivity();
        nodes_.push_back(n);
    }
    // The nodes below a node follow it in tree order: its subtree ends where the last of them does.
    for (size_t i = nodes_.size(); i-- > 0;) {
        Node& n = nodes_[i];
        n.subtreeEnd = std::max(n.subtreeEnd, uint32_t(i + 1));
        if (n.parent >= 0) {
            Node& p = nodes_[size_t(n.parent)];
            p.subtreeEnd = std::max(p.subtreeEnd, n.subtreeEnd);
        }
    }
    active_.assign(nodes_.size(), 0);
    subtreesAlone_ = true;
    // Each scroll view's content: the named one, or its first child widget.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        UiScrollView* sv = nodes_[i].scroll;
        if (!sv) continue;
        int content = -1;
        if (sv->content) {
            if (auto it = index.find(&sv->content->object()); it != index.end()) content = it->second;
        } else {
            for (size_t j = i + 1; j < nodes_.size() && content < 0; ++j)
                if (nodes_[j].parent == int(i)) content = int(j);
        }
        if (content > int(i)) nodes_[size_t(content)].scrolledBy = int(i);
        if (content >= 0 && uint32_t(content) >= nodes_[i].subtreeEnd) subtreesAlone_ = false;
        scrollNodes_.push_back(uint32_t(i));
    }
    activeNodes_.reserve(nodes_.size());
}

void UiCanvas::layout() {
    if (treeChanged()) readTree();
    if (placedFromElsewhere()) {
        layoutAll();
        return;
    }
    if (!subtreesAlone_) {
        // A scroll view whose content lies outside its subtree places it from afar: any change
        // lays out the whole canvas then.
        for (uint32_t i : activeNodes_)
            if (movedSinceLaidOut(nodes_[i])) {
                layoutAll();
                return;
            }
        return;
    }
    // Only widgets that moved, and the widgets below them, are placed again.
    const UiBox canvas = canvasBox();
    bool any = false;
    for (size_t k = 0; k < activeNodes_.size();) {
        const uint32_t i = activeNodes_[k];
        if (!movedSinceLaidOut(nodes_[i])) {
            ++k;
            continue;
        }
        if (!any) ++layoutsMade_;
        any = true;
        const uint32_t end = nodes_[i].subtreeEnd;
        for (; k < activeNodes_.size() && activeNodes_[k] < end; ++k) place(activeNodes_[k], canvas);
    }
}

void UiCanvas::layoutAll() {
    ++layoutsMade_;
    laidOut_ = true;
    activitySeen_ = scene_.watchedActivityChanges();
    scalingSeen_ = scaling_;
    activeNodes_.clear();
    const UiBox canvas = canvasBox();
    for (size_t i = 0; i < nodes_.size();) {
        if (!nodes_[i].object->active()) {
            // Nothing below an inactive widget is active.
            const size_t end = nodes_[i].subtreeEnd;
            std::fill(active_.begin() + ptrdiff_t(i), active_.begin() + ptrdiff_t(end), uint8_t(0));
            i = end;
            continue;
        }
        active_[i] = 1;
        activeNodes_.push_back(uint32_t(i));
        place(uint32_t(i), canvas);
        ++i;
    }
}

// Lays one active widget out in its parent's box, which is laid out already.
void UiCanvas::place(uint32_t i, const UiBox& canvas) {
    ++widgetsPlaced_;
    Node& n = nodes_[i];
    const Node* p = n.parent >= 0 ? &nodes_[size_t(n.parent)] : nullptr;
    UiRect& r = *n.rect;
    UiBox b = layoutBox(p ? p->rect->box_ : canvas, r.anchor, r.position, r.size, r.pivot);
    if (n.scrolledBy >= 0) {
        const Node& view = nodes_[size_t(n.scrolledBy)];
        UiScrollView& sv = *view.scroll;
        sv.travel_ = std::max(0.0f, b.w - view.rect->box_.w);
        b.x = view.rect->box_.x - sv.position_ * sv.travel_;
    }
    r.box_ = b;
    r.clip_ = p ? p->childClip : canvas;
    n.childClip = n.scroll ? intersect(r.clip_, b) : r.clip_;
    const Color inherited = p ? p->tint : Color::white();
    n.tint = n.button ? multiply(inherited, n.button->tint()) : inherited;
    n.anchorSeen = r.anchor;
    n.positionSeen = r.position;
    n.sizeSeen = r.size;
    n.pivotSeen = r.pivot;
    if (n.button) n.buttonTintSeen = n.button->tint();
    if (n.scroll) n.scrollSeen = n.scroll->position_;
}

// ---------------------------------------------------------------- hit testing

bool UiCanvas::isTarget(const Node& n) const {
    if (n.button || n.scroll) return true;
    for (uint32_t g = 0; g < n.graphicCount; ++g)
        if (graphics_[n.firstGraphic + g]->raycastTarget) return true;
    return false;
}

int UiCanvas::hitNode(Vec2 p) const {
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (!active(i) || !isTarget(n)) continue;
        if (n.rect->box_.contains(p) && n.rect->clip_.contains(p)) return int(i);
    }
    return -1;
}

UiButton* UiCanvas::usableButtonOf(int node) const {
    if (node < 0 || nodes_[size_t(node)].nearestButton < 0) return nullptr;
    UiButton* b = nodes_[size_t(nodes_[size_t(node)].nearestButton)].button;
    return b->interactable() ? b : nullptr;
}

UiRect* UiCanvas::targetAt(Vec2 p) const {
    int i = hitNode(p);
    return i < 0 ? nullptr : nodes_[size_t(i)].rect;
}

UiButton* UiCanvas::buttonAt(Vec2 p) const { return usableButtonOf(hitNode(p)); }

// ---------------------------------------------------------------- pointers

UiCanvas::Finger* UiCanvas::finger(int64_t id, bool create) {
    for (Finger& f : fingers_)
        if (f.used() && f.id == id) return &f;
    if (!create) return nullptr;
    for (Finger& f : fingers_)
        if (!f.used()) {
            f = Finger{};
            f.id = id;
            return &f;
        }
    return nullptr;  // more fingers than anyone has: the extra one is ignored
}

void UiCanvas::releaseHold(Finger& f) {
    if (!f.holding) return;
    scene_.input().queueButton(f.heldButton, f.id, false);
    f.holding = false;
    f.held = nullptr;
}

void UiCanvas::queuePointer(const PointerEvent& e) {
    // Only the latest position of a moving pointer matters to the input step.
    if (e.kind == PointerEvent::Kind::Move && !queue_.empty() && queue_.back().kind == PointerEvent::Kind::Move &&
        queue_.back().id == e.id)
        queue_.back() = e;
    else
        queue_.push_back(e);

    const Vec2 p = canvasPoint(e.x, e.y);
    Finger* f = finger(e.id, e.kind == PointerEvent::Kind::Down);
    if (!f) return;
    switch (e.kind) {
        case PointerEvent::Kind::Down: {
            releaseHold(*f);
            layout();
            UiButton* b = buttonAt(p);
            if (b && b->virtualButton) {
                scene_.input().queueButton(*b->virtualButton, e.id, true);
                f->holding = true;
                f->held = b;
                f->heldButton = *b->virtualButton;
            }
            break;
        }
        case PointerEvent::Kind::Move:
            if (f->holding) {
                layout();
                if (buttonAt(p) != f->held) releaseHold(*f);
            }
            break;
        case PointerEvent::Kind::Up:
        case PointerEvent::Kind::Cancel: releaseHold(*f); break;
    }
}

void UiCanvas::endPress(Finger& f) {
    if (f.scroll) f.scroll->dragging_ = false;
    f.down = false;
    f.press = nullptr;
    f.over = false;
    f.scroll = nullptr;
    f.dragging = false;
}

void UiCanvas::handlePress(const PointerEvent& e) {
    const Vec2 p = canvasPoint(e.x, e.y);
    Finger* f = finger(e.id, e.kind == PointerEvent::Kind::Down);
    if (!f) return;
    switch (e.kind) {
        case PointerEvent::Kind::Down: {
            endPress(*f);
            const int hit = hitNode(p);
            f->down = true;
            f->press = usableButtonOf(hit);
            f->over = f->press != nullptr;
            f->scroll = hit >= 0 && nodes_[size_t(hit)].nearestScroll >= 0
                            ? nodes_[size_t(nodes_[size_t(hit)].nearestScroll)].scroll
                            : nullptr;
            f->start = p;
            f->startPosition = f->scroll ? f->scroll->position_ : 0;
            break;
        }
        case PointerEvent::Kind::Move: {
            if (!f->down) break;
            if (UiScrollView* sv = f->scroll; sv && sv->travel_ > 0) {
                if (!f->dragging && std::fabs(p.x - f->start.x) > sv->dragThreshold) {
                    // From here on the content follows the finger from where it went down; the
                    // press is no click any more.
                    f->dragging = true;
                    sv->dragging_ = true;
                    f->press = nullptr;
                }
                if (f->dragging) sv->setNormalizedPosition(f->startPosition - (p.x - f->start.x) / sv->travel_);
            }
            if (f->press) f->over = usableButtonOf(hitNode(p)) == f->press;
            break;
        }
        case PointerEvent::Kind::Up: {
            if (!f->down) break;
            UiButton* clicked = nullptr;
            if (f->press && !f->dragging && usableButtonOf(hitNode(p)) == f->press) clicked = f->press;
            endPress(*f);
            if (clicked) {
                clicked->invoke();
                layout();  // the handler may have opened or closed screens
            }
            break;
        }
        case PointerEvent::Kind::Cancel: endPress(*f); break;
    }
}

void UiCanvas::onInput(Scene&) {
    syncRenderer();
    // The last frame's render step laid the canvas out; pointer events are hit-tested against
    // the layout as it stands now, and a window that changed its size is laid out again before
    // the updates read any box.
    if (!queue_.empty() || placedFromElsewhere()) layout();
    for (size_t i = 0; i < queue_.size(); ++i) handlePress(queue_[i]);
    queue_.clear();
    // A held button that went away lets go of its virtual button.
    for (Finger& f : fingers_)
        if (f.holding && !f.held->active()) releaseHold(f);
    refreshPressedLooks();
}

void UiCanvas::refreshPressedLooks() {
    // Only the buttons a finger pressed are looked at, not every button of every screen.
    for (UiButton* b : pressedLooks_) b->pressed_ = false;
    pressedLooks_.clear();
    auto press = [this](UiButton* b) {
        b->pressed_ = true;
        pressedLooks_.push_back(b);
    };
    for (Finger& f : fingers_) {
        if (f.down && f.press && f.over) press(f.press);
        if (f.holding) press(f.held);
    }
}

void UiCanvas::onRender(Scene&) {
    syncRenderer();
    layout();
}

// ---------------------------------------------------------------- clicks by handler name

namespace {
// "Component.handler" or "Component.handler ARG" into its handler and argument; false when what
// follows the space is not a whole number.
bool splitClickTarget(std::string_view target, std::string_view& handler, std::optional<int>& argument) {
    const size_t space = target.find(' ');
    handler = target.substr(0, space);
    argument.reset();
    if (space == std::string_view::npos) return true;
    std::string_view arg = target.substr(space + 1);
    int value = 0;
    const char* end = arg.data() + arg.size();
    auto [ptr, ec] = std::from_chars(arg.data(), end, value);
    if (arg.empty() || ec != std::errc() || ptr != end) return false;
    argument = value;
    return true;
}
}  // namespace

bool UiCanvas::click(std::string_view target, std::string& reason) {
    std::string_view handler;
    std::optional<int> argument;
    if (!splitClickTarget(target, handler, argument)) {
        reason = "a click's argument is a whole number: " + std::string(target);
        return false;
    }
    layout();
    const UiBox canvas = canvasBox();
    const std::string name(target);
    int bestRank = -1;
    std::string otherArguments;  // of the buttons bound to the same handler, for the refusal
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (!n.button || n.button->onClick.handler != handler) continue;
        if (n.button->onClick.argument != argument) {
            const std::string other = n.button->onClick.argument ? std::to_string(*n.button->onClick.argument) : "none";
            if (otherArguments.find(" " + other + ",") == std::string::npos) otherArguments += " " + other + ",";
            continue;
        }
        // The further a candidate gets through the checks, the better its refusal explains itself.
        int rank;
        std::string why;
        const Vec2 c = n.rect->box_.centre();
        if (!active(i)) {
            rank = 0;
            why = name + " is hidden";
        } else if (!n.button->interactable()) {
            rank = 1;
            why = name + " is not interactable";
        } else if (n.rect->box_.empty()) {
            rank = 2;
            why = name + " has no size";
        } else if (!n.rect->clip_.contains(c)) {
            // The visible area is the canvas itself unless a scroll view narrows it.
            rank = 2;
            why = name + (n.rect->clip_ == canvas ? " is off screen" : " is scrolled out of view");
        } else {
            const int hit = hitNode(c);
            if (hit >= 0 && nodes_[size_t(hit)].nearestButton == int(i)) {
                UiButton* b = n.button;
                if (b->virtualButton) {
                    scene_.input().queueButton(*b->virtualButton, kClickHolder, true);
                    scene_.input().queueButton(*b->virtualButton, kClickHolder, false);
                }
                b->invoke();
                layout();
                reason.clear();
                return true;
            }
            rank = 3;
            why = name + " is covered by " + (hit >= 0 ? nodes_[size_t(hit)].object->name() : std::string("nothing"));
        }
        if (rank > bestRank) {
            bestRank = rank;
            reason = std::move(why);
        }
    }
    if (bestRank < 0) {
        reason = "no button bound to " + name;
        if (!otherArguments.empty()) {
            otherArguments.pop_back();  // the last comma
            reason += " (its buttons take:" + otherArguments + ")";
        }
    }
    return false;
}

// ---------------------------------------------------------------- drawing

void UiCanvas::dropTextures() {
    for (UiGraphic* g : graphics_)
        if (auto* t = dynamic_cast<UiText*>(g)) t->dropTexture(true);
    fonts_.dropGlyphs(true);
}

size_t UiCanvas::coverEnd() const {
    const UiBox canvas = canvasBox();
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (!active(i) || !(n.rect->clip_ == canvas)) continue;
        for (uint32_t g = 0; g < n.graphicCount; ++g)
            if (graphics_[n.firstGraphic + g]->hidesUnder(n.rect->box_, n.tint, canvas)) return i + 1;
    }
    return 0;
}

bool UiCanvas::coversWindow(int pw, int ph) {
    if (pw != pixelWidth_ || ph != pixelHeight_) setWindowSize(pw, ph);
    layout();
    return coverEnd() > 0;
}

void UiCanvas::drawOverlay(SDL_Renderer* renderer, SpriteTextures& art, int pw, int ph) {
    if (!renderer) return;
    if (pw != pixelWidth_ || ph != pixelHeight_) setWindowSize(pw, ph);
    layout();
    UiDrawContext ctx;
    ctx.renderer = renderer;
    ctx.art = &art;
    ctx.library = art_ ? art_ : scene_.service<ArtLibrary>();
    ctx.fonts = &fonts_;
    ctx.scale = scaling_.scale;
    ctx.pixelHeight = pixelHeight_;

    const UiBox canvas = canvasBox();
    UiBox clip = canvas;
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // Widgets under an opaque box over the whole canvas (the loading cover) cannot be seen: they
    // are drawn into the one pixel at the top left, which the box then covers. That costs next to
    // nothing and keeps their textures and texts made, so the first frame without the box draws
    // them as any other frame does.
    const size_t cover = coverEnd();
    const size_t firstSeen = cover > 0 ? cover - 1 : 0;
    hiddenLastFrame_ = 0;
    const SDL_Rect corner{0, 0, 1, 1};
    bool inCorner = false;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (!active(i) || n.graphicCount == 0) continue;
        const UiBox& area = n.rect->clip_;
        if (area.empty()) continue;
        if (i < firstSeen) {
            if (!inCorner) SDL_RenderSetClipRect(renderer, &corner);
            inCorner = true;
            ++hiddenLastFrame_;
            for (uint32_t g = 0; g < n.graphicCount; ++g) graphics_[n.firstGraphic + g]->drawUi(ctx, n.rect->box_, n.tint);
            continue;
        }
        if (inCorner) {
            inCorner = false;
            clip = canvas;
            SDL_RenderSetClipRect(renderer, nullptr);
        }
        if (!(area == clip)) {
            clip = area;
            if (clip == canvas) {
                SDL_RenderSetClipRect(renderer, nullptr);
            } else {
                const SDL_FRect f = ctx.toPixels(clip);
                const int x0 = int(std::lround(f.x)), y0 = int(std::lround(f.y));
                const SDL_Rect px{x0, y0, int(std::lround(f.x + f.w)) - x0, int(std::lround(f.y + f.h)) - y0};
                SDL_RenderSetClipRect(renderer, &px);
            }
        }
        for (uint32_t g = 0; g < n.graphicCount; ++g) graphics_[n.firstGraphic + g]->drawUi(ctx, n.rect->box_, n.tint);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace lm
