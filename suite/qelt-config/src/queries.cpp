// Defaults and the small queries over the configuration sections.

#include "qelt-config/config.hpp"

#include <array>
#include <cstdint>

#include "text.hpp"

namespace qelt {

std::string default_theme_variant() {
    return "aurora";
}
std::string default_accent() {
    return "karvon";
}
std::string default_lang() {
    return "es-PE";
}

std::map<std::string, bool> default_modules() {
    return {{"pemrith", true}, {"talvine", true}, {"vintrel", true},
            {"lurmak", true},  {"fendrow", true}, {"tobrisk", true}};
}

// Lowercases ASCII letters only, then looks for an exact match, returning a view into a static
// literal that lives for the whole program. Example: "DARK" gives "Dark". " dark" gives nullopt,
// because nothing is trimmed. Bytes outside A–Z are left as they are.
std::optional<std::string_view> canonical_theme_name(std::string_view variant) {
    struct Theme {
        std::string_view lower;
        std::string_view name;
    };
    static constexpr std::array<Theme, 5> themes{{
        {"aurora", "Aurora"},
        {"sunset", "Sunset"},
        {"light", "Light"},
        {"dark", "Dark"},
        {"ruxo", "Ruxo"},
    }};
    std::string lower(variant);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& theme : themes)
        if (theme.lower == lower) return theme.name;
    return std::nullopt;
}

// Trims before comparing, so " natural " counts. The comparison is case-sensitive, so "Natural"
// does not.
bool EntradaConfig::raton_natural() const {
    return detail::trim(rueda_raton) == "natural";
}
bool EntradaConfig::touchpad_natural() const {
    return detail::trim(rueda_touchpad) == "natural";
}

// A module missing from the map counts as enabled; only an explicit false turns it off.
bool QeltConfig::module_enabled(std::string_view name) const {
    auto it = modules.find(std::string(name));
    return it == modules.end() ? true : it->second;
}

// A missing name is inserted as false, and absent means enabled, so the first toggle always
// disables it. Example: with "x" absent, one toggle stores x=false and a second stores x=true.
void QeltConfig::toggle_module(std::string_view name) {
    auto [it, inserted] = modules.try_emplace(std::string(name), false);
    if (!inserted) it->second = !it->second;
}

// A backend that is empty or only whitespace counts as not set.
bool LlmSettings::is_set() const {
    return !detail::trim(backend).empty();
}

// When llamado has text, the returned view points into it. It must not outlive this object or any
// change to llamado.
std::string_view VozSettings::effective_llamado() const {
    std::string_view word = detail::trim(llamado);
    return word.empty() ? default_llamado : word;
}

}  // namespace qelt
