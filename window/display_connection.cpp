/*
 * Gets the X11 connection's descriptor through SDL's window-manager information.
 */
#include "window/display_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

int display_connection_fd() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL checks this version, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}
