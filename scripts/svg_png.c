// Rasterises one SVG file to a PNG with SDL2_image, the rasteriser the game itself loads its art
// with, at a scale of the file's own size: svg_png IN.svg OUT.png SCALE. Built and used by
// scripts/art_sheet.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: svg_png IN.svg OUT.png SCALE\n");
        return 2;
    }
    const double scale = atof(argv[3]);
    if (!(scale > 0)) {
        fprintf(stderr, "svg_png: the scale must be a positive number, not \"%s\"\n", argv[3]);
        return 2;
    }
    if (SDL_Init(0) != 0) return 1;
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* natural = rw ? IMG_LoadSVG_RW(rw) : NULL;
    if (rw) SDL_RWclose(rw);
    if (!natural) {
        fprintf(stderr, "svg_png: %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    const int w = (int)(natural->w * scale + 0.5), h = (int)(natural->h * scale + 0.5);
    SDL_FreeSurface(natural);
    rw = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* sized = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : NULL;
    if (rw) SDL_RWclose(rw);
    if (!sized || IMG_SavePNG(sized, argv[2]) != 0) {
        fprintf(stderr, "svg_png: %s: %s\n", argv[2], IMG_GetError());
        return 1;
    }
    SDL_FreeSurface(sized);
    SDL_Quit();
    return 0;
}
