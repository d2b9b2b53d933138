#include "window/Tavo.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

Tavo::Tavo(SDL_Surface* screen, const char* filename, int width, int height, int bpp)
    : width(width), height(height), bpp(bpp), filename(filename) {
    surface = Surface::borrowed(screen);
    target = screen;
    color = 0;

    if (!load_data()) {
        std::cout << "Failed to read: " << filename << "!" << std::endl;
        std::exit(1);
    }
    draw();
    SDL_Flip(get_surface());
    event_loop();
}

void Tavo::event_loop() {
    bool running = true;
    while (running) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) return;
        switch (event.type) {
        case SDL_KEYDOWN:
            // Only the key symbol counts: Shift+a and Caps Lock toggle like a.
            switch (event.key.keysym.sym) {
            case SDLK_a:
                plot_a.toggle_visible();
                draw();
                break;
            case SDLK_b:
                plot_b.toggle_visible();
                draw();
                break;
            case SDLK_q:
                std::cout << "Goodbye!" << std::endl;
                running = false;
                break;
            default:
                break;
            }
            break;
        case SDL_QUIT:
            std::cout << "Goodbye!" << std::endl;
            running = false;
            break;
        default: // focus changes, key releases, mouse, expose: nothing to do
            break;
        }
    }
}

bool Tavo::load_data() {
    std::ifstream file(filename);
    return file.is_open();
}

void Tavo::draw() {
    SDL_FillRect(target, nullptr, color);
    SDL_UpdateRect(target, 0, 0, 0, 0);
}
