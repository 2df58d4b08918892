#pragma once
// The interface's candy style as the screens' builders use it: colours, font sizes, button
// roles, and the widgets made from them (outlined and plain texts, pictures, pill and round
// buttons that play the click, darkening covers and cream cards with their title ribbon), all
// on the 1920x1080 reference canvas.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "app/scene/scene_kit.h"
#include "platform/scene.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"
#include "screens/audio_manager.h"

namespace lm {

namespace menu_style {

constexpr Color rgb(unsigned hex, float alpha = 1) {
    return {float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f, float(hex & 0xFF) / 255.0f, alpha};
}

constexpr Color kInk = rgb(0x3A1F35);
constexpr Color kWhite = rgb(0xFFFFFF);
constexpr Color kGold = rgb(0xFFE066);
constexpr Color kIce = rgb(0x9FF0FF);
constexpr Color kPeach = rgb(0xFFD2B8);

// Font sizes of the interface.
constexpr float kTitle = 84, kHeading = 56, kButton = 44, kBody = 34, kSmall = 26, kCounter = 48;

// Button roles, by their sprite.
enum class Role { Go, Secondary, Coin, Gem, Video, Close };
inline const char* wideSprite(Role r) {
    switch (r) {
        case Role::Go: return "ui/button_wide_green";
        case Role::Secondary: return "ui/button_wide";
        case Role::Coin: return "ui/button_wide_gold";
        case Role::Gem: return "ui/button_wide_blue";
        case Role::Video: return "ui/button_wide_purple";
        case Role::Close: return "ui/button_wide_red";
    }
    return "ui/button_wide";
}
inline const char* roundSprite(Role r) {
    switch (r) {
        case Role::Go: return "ui/button_round_green";
        case Role::Close: return "ui/button_round_red";
        default: return "ui/button_round";
    }
}


}  // namespace menu_style

class MenuKit {
public:
    explicit MenuKit(Scene& s) : kit_(s, s.service<ArtLibrary>()) {}

protected:
    using Role = menu_style::Role;

    // Text over colour or the world: white (or the given colour) with a licorice outline of
    // about a tenth of its size.
    UiText* bright(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size, std::string_view text,
                   float fontSize, Color color = menu_style::kWhite) {
        UiText* t = kit_.text(name, parent, a, pos, size, text, fontSize, color);
        t->outlineWidth = std::max(3.0f, fontSize / 10);
        return t;
    }
    // Text on a cream panel: licorice, no outline.
    UiText* ink(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size, std::string_view text,
                float fontSize) {
        UiText* t = kit_.text(name, parent, a, pos, size, text, fontSize, menu_style::kInk);
        t->outline = false;
        return t;
    }
    UiImage* picture(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Vec2 size,
                     std::string_view sprite) {
        UiImage* img = kit_.image(name, parent, a, pos, size, sprite);
        img->raycastTarget = false;
        return img;
    }

    // Every menu button plays the click before it acts.
    std::function<void()> clicking(std::function<void()> fn) {
        return [a = audio_, fn = std::move(fn)] {
            a->playBtnClick();
            fn();
        };
    }

    // About how wide a label comes out in the interface's bold face (em widths by kind of
    // character), so that an icon and its label sit together in the middle of a button. Texts
    // are laid out the same with and without a window, so this does not ask the font.
    static float labelWidth(std::string_view text, float fontSize) {
        float em = 0;
        for (char c : text) {
            if (c == ' ' || c == 'i' || c == 'l' || c == 'j' || c == '!' || c == '.' || c == ',' || c == '\'' || c == ':')
                em += 0.36f;
            else if (c == 'f' || c == 't' || c == 'r' || c == 'I' || c == 'J')
                em += 0.47f;
            else if (c == 'm' || c == 'w' || c == 'M' || c == 'W')
                em += 0.98f;
            else if (c >= 'A' && c <= 'Z')
                em += 0.76f;
            else
                em += 0.68f;
        }
        return em * fontSize;
    }

    // A pill button with a label, and optionally an icon left of the label; icon and label are
    // centred together on the face.
    UiButton* wide(const std::string& name, SceneObject* parent, Vec2 pos, float width, Role role,
                   std::string_view text, const char* icon, std::string handler, std::function<void()> fn,
                   float fontSize = menu_style::kButton) {
        const float height = width * 130.0f / 420.0f;
        UiButton* b = kit_.button(name, parent, UiAnchor::Center, pos, {width, height}, menu_style::wideSprite(role),
                                  std::move(handler), clicking(std::move(fn)));
        b->object().get<UiImage>()->preserveAspect = false;
        // The face sits above a 10 px lip: labels go 5 px above the canvas centre.
        const float lift = 5.0f * height / 130.0f;
        const float textWidth = std::min(width - height * 0.5f, labelWidth(text, fontSize));
        float textX = 0;
        if (icon) {
            const float iconSize = height * 0.66f, gap = height * 0.12f;
            const float group = iconSize + gap + textWidth;
            picture(name + "Icon", &b->object(), UiAnchor::Center, {-group / 2 + iconSize / 2, lift},
                    {iconSize, iconSize}, icon);
            textX = -group / 2 + iconSize + gap + textWidth / 2;
        }
        UiText* label = bright(name + "Text", &b->object(), UiAnchor::Center, {textX, lift},
                               {textWidth + 40, height * 0.8f}, text, fontSize);
        label->wrap = false;
        return b;
    }

    // A round icon button; the face is centred 4 px above the canvas centre.
    UiButton* round(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, float size, Role role,
                    const char* icon, std::string handler, std::function<void()> fn, UiImage** iconOut = nullptr) {
        UiButton* b = kit_.button(name, parent, a, pos, {size, size}, menu_style::roundSprite(role), std::move(handler),
                                  clicking(std::move(fn)));
        const float lift = 4.0f * size / 150.0f;
        const float iconSize = size * 110.0f / 150.0f * 0.82f;
        if (icon) {
            UiImage* img = picture(name + "Icon", &b->object(), UiAnchor::Center, {0, lift}, {iconSize, iconSize}, icon);
            if (iconOut) *iconOut = img;
        }
        return b;
    }

    // A round door of the title screen with its name under it.
    UiButton* door(const std::string& name, SceneObject* parent, UiAnchor a, Vec2 pos, Role role, const char* icon,
                   std::string_view caption, std::string handler, std::function<void()> fn) {
        UiButton* b = round(name, parent, a, pos, 130, role, icon, std::move(handler), std::move(fn));
        bright(name + "Caption", parent, a, {pos.x, pos.y - 88}, {220, 44}, caption, menu_style::kSmall);
        return b;
    }

    // A darkened full-screen cover that also keeps touches from reaching what lies beneath.
    SceneObject& screen(const std::string& name, float shade) {
        SceneObject& o = kit_.panel(name, nullptr, UiAnchor::Stretch, {0, 0}, {0, 0});
        o.add<UiImage>()->color = menu_style::rgb(0x3A1F35, shade);
        return o;
    }

    // A cream card with its title on a ribbon across the top edge.
    SceneObject& card(const std::string& name, SceneObject& parent, Vec2 pos, Vec2 size, bool small,
                      std::string_view title) {
        UiImage* panel = kit_.image(name, &parent, UiAnchor::Center, pos, size, small ? "ui/panel_small" : "ui/panel");
        panel->preserveAspect = false;
        SceneObject& p = panel->object();
        const Vec2 ribbon{560, 105};
        picture(name + "Ribbon", &p, UiAnchor::Top, {0, 0}, ribbon, "ui/ribbon")->preserveAspect = false;
        // The ribbon's text line sits 8 px above its centre.
        bright(name + "Title", &p, UiAnchor::Top, {0, 7}, {500, 80}, title, menu_style::kHeading);
        return p;
    }

    SceneKit kit_;
    // Plays the buttons' click; set before any button is made.
    AudioManager* audio_ = nullptr;
};

}  // namespace lm
