#include "items/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Tests draw on real SDL surfaces and render real text; where a screen is
// needed, SDL's dummy video driver provides one without a display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "test set-up: %s\n", SDL_GetError());
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    Fonts::close_all();
    TTF_Quit();
    SDL_Quit();
    return result;
}
