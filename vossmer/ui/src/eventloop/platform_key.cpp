/*
 * Renders a PlatformKey as text for debugging and turns it into the runtime's input::Key.
 */
#include "vossmer-ui/eventloop/window_event.hpp"

#include <suite-base/utf8.hpp>

#include <type_traits>

namespace vossmer::ui {

// Each variant shows its kind and content, for example Unidentified(30) for scancode 30; any
// alternative not matched by the first three branches is printed as a dead key.
std::string debug_form(const PlatformKey& key) {
    return std::visit(
        [](const auto& k) -> std::string {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, NamedPlatformKey>) {
                return "Named(" + std::string(k.name) + ")";
            } else if constexpr (std::is_same_v<K, CharacterKey>) {
                return "Character(" + k.text + ")";
            } else if constexpr (std::is_same_v<K, UnidentifiedKey>) {
                return "Unidentified(" + std::to_string(k.scancode) + ")";
            } else {
                // A dead key without an accent prints Dead(None); otherwise the accent is appended
                // through suite::append_utf8.
                if (!k.accent) return "Dead(None)";
                std::string out = "Dead(";
                suite::append_utf8(out, *k.accent);
                return out + ")";
            }
        },
        key);
}

input::Key tecla_de_ventana(const PlatformKey& key) {
    if (const auto* named = std::get_if<NamedPlatformKey>(&key)) return input::Key::named(named->key);
    if (const auto* character = std::get_if<CharacterKey>(&key))
        return input::Key::character(character->text);
    // Every other kind, unidentified and dead keys among them, becomes the named key Other.
    return input::Key::named(input::NamedKey::Other);
}

}  // namespace vossmer::ui
