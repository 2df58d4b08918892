/*
 * Copies the sprite and visibility of each character part to its interface image, writing only
 * where the two differ.
 */
#include "screens/character_preview.h"

#include "platform/art_library.h"
#include "platform/sprite_renderer.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"

namespace lm {

void CharacterPreview::refresh() {
    const ArtLibrary* art = scene().service<ArtLibrary>();
    for (const Part& p : parts) {
        if (!p.source || !p.image) continue;
        // A part counts as shown only if its object is shown, its renderer is enabled and it has a
        // sprite.
        const bool shown = p.source->object().shownSelf() && p.source->enabled && p.source->sprite >= 0;
        if (p.image->object().shownSelf() != shown) p.image->object().setShown(shown);
        // Comparing with the image's own sprite also catches a change made while the part was
        // hidden.
        if (!shown || p.image->sprite == p.source->sprite) continue;
        p.image->sprite = p.source->sprite;
        // Parts of other shapes (a taller hair, a wider hat) keep their own proportions.
        if (art && size_t(p.source->sprite) < art->size())
            if (auto* rect = p.image->object().get<UiRect>())
                rect->size = art->info(p.source->sprite).sizeUnits * pixelsPerUnit;
    }
}

}  // namespace lm
