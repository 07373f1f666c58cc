/*
 * Parses wheel-direction identifiers against a fixed table, and keeps the process-wide wheel
 * policy in two atomic flags. politica_rueda reads the flags and fijar_politica_rueda writes them.
 */
#include <vossmer-input/wheel.hpp>

#include <atomic>

namespace vossmer::input {

namespace {

struct Identifier {
    std::string_view text;
    SentidoRueda sentido;
};

// Each text appears once, so the first match in the scan is the only one, and a direction may have
// several spellings.
constexpr Identifier identifiers[] = {
    {"natural", SentidoRueda::Natural},    {"reverso", SentidoRueda::Natural},
    {"invertido", SentidoRueda::Natural},  {"invertida", SentidoRueda::Natural},
    {"clasico", SentidoRueda::Clasico},    {"cl\xC3\xA1sico", SentidoRueda::Clasico},
    {"directo", SentidoRueda::Clasico},    {"no-reverso", SentidoRueda::Clasico},
    {"no_reverso", SentidoRueda::Clasico},
};

// The policy: two independent flags, relaxed, since a reader may see one new
// flag with the other old for an instant.
constinit std::atomic<bool> rueda_raton{false};
constinit std::atomic<bool> rueda_touchpad{false};

}  // namespace

std::optional<SentidoRueda> sentido_rueda_desde_id(std::string_view id) {
    for (const Identifier& entry : identifiers)
        if (entry.text == id) return entry.sentido;
    return std::nullopt;
}

PoliticaRueda politica_rueda() {
    return {rueda_raton.load(std::memory_order_relaxed), rueda_touchpad.load(std::memory_order_relaxed)};
}

void fijar_politica_rueda(bool raton_natural, bool touchpad_natural) {
    // Two separate relaxed stores, with no lock between them.
    rueda_raton.store(raton_natural, std::memory_order_relaxed);
    rueda_touchpad.store(touchpad_natural, std::memory_order_relaxed);
}

}  // namespace vossmer::input
