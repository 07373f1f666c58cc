#pragma once
// The wheel-direction policy: whether mouse wheels and touchpads scroll
// "naturally" (content follows the fingers) or the classic way. Process-wide:
// seeded at start from the configuration, rewritten by its watcher thread and
// read on the UI thread at every wheel event.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vossmer::input {

enum class SentidoRueda : std::uint8_t { Clasico, Natural };

// The direction a configuration identifier names, compared byte for byte (no
// trimming, case matters): "natural", "reverso", "invertido", "invertida" are
// natural; "clasico", "clásico", "directo", "no-reverso", "no_reverso" classic;
// anything else none.
std::optional<SentidoRueda> sentido_rueda_desde_id(std::string_view id);

struct PoliticaRueda {
    bool raton_natural = false;
    bool touchpad_natural = false;
    bool operator==(const PoliticaRueda&) const = default;
};

// The two flags as last stored; both false before any store. Each flag is read
// on its own: right after a store on another thread the new mouse flag may be
// seen with the old touchpad flag.
PoliticaRueda politica_rueda();

// Stores both flags, the mouse flag first. Callable from any thread.
void fijar_politica_rueda(bool raton_natural, bool touchpad_natural);

}  // namespace vossmer::input
