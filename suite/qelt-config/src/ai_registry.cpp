// The registry of named AI providers in the `ai` section.

#include "qelt-config/config.hpp"

#include <algorithm>

#include "text.hpp"

namespace qelt {
namespace {

// What `principal_label` falls back to while `principal_nombre` trims to nothing. Every lookup
// below compares names against that label, so this name counts as taken even when no entry in
// `ias` uses it.
constexpr std::string_view principal_default = "principal";

// Every route whose provider name is `from` gets `to`; with `to` absent the route is removed.
void rewrite_routes(std::map<std::string, std::string>& routes, std::string_view from,
                    std::optional<std::string_view> to) {
    // `map::erase` returns the iterator after the removed entry, so the loop advances only on the
    // branches that keep an entry. Provider names in the routes are compared exactly, without
    // trimming.
    for (auto it = routes.begin(); it != routes.end();) {
        if (it->second != from) {
            ++it;
        } else if (to) {
            it->second = std::string(*to);
            ++it;
        } else {
            it = routes.erase(it);
        }
    }
}

}  // namespace

// Only the stored name is trimmed. For example, " Claude " gives "Claude", and "  " gives
// "principal".
std::string AiConfig::principal_label() const {
    std::string_view name = detail::trim(principal_nombre);
    return std::string(name.empty() ? principal_default : name);
}

// The principal label comes first, then `ias` in list order. The result has one more name than
// `ias` has entries.
std::vector<std::string> AiConfig::nombres() const {
    std::vector<std::string> names;
    names.reserve(ias.size() + 1);
    names.push_back(principal_label());
    for (const auto& ia : ias)
        names.push_back(ia.nombre);
    return names;
}

// The principal label is checked before `ias`. After that the first entry with exactly this name
// wins, and null means no provider has it.
const LlmSettings* AiConfig::por_nombre(std::string_view nombre) const {
    if (nombre == principal_label()) return &llm;
    auto it = std::find_if(ias.begin(), ias.end(), [&](const NamedLlm& ia) { return ia.nombre == nombre; });
    return it == ias.end() ? nullptr : &it->llm;
}

// An app route wins over a role route. Whenever no route applies, the route names a blank
// provider, or it names an unknown one, the principal settings are returned. For example, with
// `por_app` {"editor": "A"} and `por_rol` {"chat": "B"}, `resolve("chat", "editor")` gives A's
// settings.
const LlmSettings& AiConfig::resolve(std::optional<std::string_view> rol,
                                     std::optional<std::string_view> app) const {
    const std::string* provider = nullptr;
    if (app) {
        if (auto it = por_app.find(std::string(*app)); it != por_app.end()) provider = &it->second;
    }
    if (provider == nullptr && rol) {
        if (auto it = por_rol.find(std::string(*rol)); it != por_rol.end()) provider = &it->second;
    }
    if (provider == nullptr || detail::trim(*provider).empty()) return llm;
    const LlmSettings* found = por_nombre(*provider);
    return found ? *found : llm;
}

// A number is appended from 2 upward until the name is free. For example, with "IA" and "IA 2"
// taken, "IA" gives "IA 3". A blank base becomes "IA".
std::string AiConfig::nombre_ia_unico(std::string_view base_in) const {
    std::string base(detail::trim(base_in));
    if (base.empty()) base = "IA";
    const std::string label = principal_label();
    auto taken = [&](const std::string& name) {
        return name == label ||
               std::any_of(ias.begin(), ias.end(), [&](const NamedLlm& ia) { return ia.nombre == name; });
    };
    if (!taken(base)) return base;
    for (std::uint64_t n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

std::string AiConfig::agregar_ia() {
    std::string name = nombre_ia_unico("IA");
    ias.push_back(NamedLlm{name, LlmSettings{}});
    return name;
}

std::optional<std::string> AiConfig::duplicar_ia(std::string_view nombre) {
    const LlmSettings* source = por_nombre(nombre);
    if (source == nullptr) return std::nullopt;
    // `source` may point into `ias`, and `push_back` can reallocate and leave it dangling.
    LlmSettings copy = *source;  // copied before `ias` may reallocate
    // `nombre` is not trimmed here; `nombre_ia_unico` trims the combined text.
    std::string name = nombre_ia_unico(std::string(nombre) + " copia");
    ias.push_back(NamedLlm{name, std::move(copy)});
    return name;
}

bool AiConfig::eliminar_ia(std::string_view nombre) {
    // The principal provider can never be removed, only replaced through `hacer_principal`.
    if (nombre == principal_label()) return false;
    auto it = std::find_if(ias.begin(), ias.end(), [&](const NamedLlm& ia) { return ia.nombre == nombre; });
    if (it == ias.end()) return false;
    // The name is kept in a string of its own because the entry is gone after the erase. Routes
    // naming the removed provider are then dropped, so `resolve` falls through to the next route
    // or to the principal.
    std::string removed = std::move(it->nombre);
    ias.erase(it);
    rewrite_routes(por_rol, removed, std::nullopt);
    rewrite_routes(por_app, removed, std::nullopt);
    return true;
}

bool AiConfig::renombrar_ia(std::string_view viejo, std::string_view nuevo_in) {
    std::string nuevo(detail::trim(nuevo_in));
    // Only the new name is trimmed. A rename to the same name is allowed and still rewrites the
    // routes with identical text.
    if (nuevo.empty()) return false;
    const std::string label = principal_label();
    if (nuevo != viejo) {
        bool taken = nuevo == label || std::any_of(ias.begin(), ias.end(),
                                                   [&](const NamedLlm& ia) { return ia.nombre == nuevo; });
        if (taken) return false;
    }
    // This is an owned copy because `viejo` may refer to the very name overwritten below, and the
    // routes are rewritten after that.
    const std::string old(viejo);
    if (old == label) {
        principal_nombre = nuevo;
    } else {
        auto it = std::find_if(ias.begin(), ias.end(), [&](const NamedLlm& ia) { return ia.nombre == old; });
        if (it == ias.end()) return false;
        it->nombre = nuevo;
    }
    rewrite_routes(por_rol, old, nuevo);
    rewrite_routes(por_app, old, nuevo);
    return true;
}

bool AiConfig::set_ia_campo(std::string_view nombre, std::string_view campo, std::string_view valor) {
    LlmSettings* target = nullptr;
    if (nombre == principal_label()) {
        target = &llm;
    } else {
        auto it =
            std::find_if(ias.begin(), ias.end(), [&](const NamedLlm& ia) { return ia.nombre == nombre; });
        if (it == ias.end()) return false;
        target = &it->llm;
    }
    // Only these four string fields can be set by name. Any other `campo` returns false and
    // changes nothing.
    std::string* field = campo == "backend"    ? &target->backend
                         : campo == "model"    ? &target->model
                         : campo == "api_key"  ? &target->api_key
                         : campo == "endpoint" ? &target->endpoint
                                               : nullptr;
    if (field == nullptr) return false;
    *field = std::string(valor);
    return true;
}

// The chosen entry and the principal swap places. For example, with principal "principal" and
// `ias` ["A", "B"], `hacer_principal("B")` leaves principal "B" and `ias` ["A", "principal"].
// Routes stay as they are, because each name travels with its settings.
bool AiConfig::hacer_principal(std::string_view nombre) {
    const std::string label = principal_label();
    if (nombre == label) return false;
    auto it = std::find_if(ias.begin(), ias.end(), [&](const NamedLlm& ia) { return ia.nombre == nombre; });
    if (it == ias.end()) return false;
    // The entry is moved out first, because `former` takes `llm` before `llm` is overwritten.
    NamedLlm taken = std::move(*it);
    // This uses the label, not the raw `principal_nombre`, so a blank principal name enters the
    // list as "principal".
    NamedLlm former{label, std::move(llm)};
    llm = std::move(taken.llm);
    principal_nombre = std::move(taken.nombre);
    *it = std::move(former);  // the two swap places; the list order is otherwise unchanged
    return true;
}

}  // namespace qelt
