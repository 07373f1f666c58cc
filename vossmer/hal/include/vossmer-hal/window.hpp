#pragma once
// The little the GPU layer needs of a window: an SDL window behind a shared
// handle (the UI runtime creates it, with SDL_WINDOW_VULKAN), its drawable size
// in physical pixels and whether it can be seen at all.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace vossmer::hal {

using Ventana = std::shared_ptr<SDL_Window>;

struct TamanoFisico {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const TamanoFisico&) const = default;
};

// The window's drawable (client-area) size in physical pixels.
TamanoFisico tamano_fisico(const Ventana& window);

// Minimised, hidden or with a 0 × 0 drawable: nothing it draws can be seen.
bool ventana_tapada(const Ventana& window);

// Creates a Vulkan-capable SDL window (SDL's video subsystem is initialised
// on first use); null with SDL's message on failure.
Ventana crear_ventana(const std::string& title, std::uint32_t width, std::uint32_t height,
                      std::string* error);

}  // namespace vossmer::hal
