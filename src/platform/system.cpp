#include "platform/system.h"

#include <SDL.h>

#include <cstdio>

namespace lm {

void DesktopSystem::openLink(const std::string& url) {
    // Only web links leave the game; anything else could start a local program.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        std::fprintf(stderr, "lollimere: not opening \"%s\": only http and https links are opened\n", url.c_str());
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0)
        std::fprintf(stderr, "lollimere: could not open %s: %s\n", url.c_str(), SDL_GetError());
}

bool DesktopSystem::copyToClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    std::fprintf(stderr, "lollimere: could not copy to the clipboard: %s\n", SDL_GetError());
    return false;
}

}  // namespace lm
