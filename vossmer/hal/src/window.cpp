/*
 * Opens and inspects SDL windows meant for Vulkan rendering: crear_ventana makes a resizable
 * window owned by a Ventana that destroys it with SDL_DestroyWindow, tamano_fisico reads its
 * drawable size in pixels, and ventana_tapada combines that size with the window flags to tell
 * whether there is anything to draw to.
 */
#include "vossmer-hal/window.hpp"

#include <SDL.h>
#include <SDL_vulkan.h>

namespace vossmer::hal {

TamanoFisico tamano_fisico(const Ventana& window) {
    int w = 0, h = 0;
    SDL_Vulkan_GetDrawableSize(window.get(), &w, &h);
    // Negative sizes from SDL become 0, so the unsigned cast cannot wrap.
    return {static_cast<std::uint32_t>(w > 0 ? w : 0), static_cast<std::uint32_t>(h > 0 ? h : 0)};
}

bool ventana_tapada(const Ventana& window) {
    const Uint32 flags = SDL_GetWindowFlags(window.get());
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return true;
    const TamanoFisico size = tamano_fisico(window);
    // A shown window shrunk to zero pixels on either axis also counts as covered.
    return size.width == 0 || size.height == 0;
}

Ventana crear_ventana(const std::string& title, std::uint32_t width, std::uint32_t height,
                      std::string* error) {
    // Starts video only if it is not already running; on any failure SDL's message goes into error
    // when one is given.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     static_cast<int>(width), static_cast<int>(height),
                                     SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!w) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    return Ventana(w, SDL_DestroyWindow);
}

}  // namespace vossmer::hal
