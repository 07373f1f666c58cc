/*
 * Keeps one Fluent bundle per locale tag, built lazily from the embedded catalog and any
 * registered override sources, and formats message ids against the bundle of the current locale.
 * All mutable state lives in State behind one shared_mutex. Readers such as current_locale and
 * resolve take it shared, while set_locale, register_override and the first build take it
 * exclusively. Registering an override empties the bundle cache, so the next lookup or set_locale
 * builds again. When no bundle or message is found, the id itself is returned as the text. The
 * free functions forward to one process-wide Localizer.
 */
#include "tresk-localize/localize.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "log.hpp"
#include "tags.hpp"
#include "tresk-localize/fluent.hpp"
#include "tresk-localize/language_id.hpp"

namespace tresk {

namespace {

// Transparent hash, paired with std::equal_to<> in StringMap, so find and contains accept a
// string_view without building a std::string key.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename T>
using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

// Example: two errors give "A; B", and no errors give an empty string.
std::string join_syntax_errors(const std::vector<fluent::SyntaxError>& errors) {
    std::string out;
    for (const fluent::SyntaxError& e : errors) {
        if (!out.empty()) out += "; ";
        out += fluent::to_string(e);
    }
    return out;
}

}  // namespace

std::string to_string(const LocalizeError& error) {
    switch (error.kind) {
        case LocalizeErrorKind::NotCatalogued:
            return fmt::format("locale '{}' no está catalogado", error.tag);
        case LocalizeErrorKind::Parse:
            return fmt::format("parseando catálogo de '{}': {}", error.tag, error.detail);
        case LocalizeErrorKind::InvalidLocale:
            return fmt::format("identificador de locale inválido '{}': {}", error.tag, error.detail);
    }
    return "error desconocido";
}

struct Localizer::State {
    // A view that the Localizer does not own, so the catalogs must outlive it.
    std::span<const Catalog> catalogs;
    mutable std::shared_mutex lock;
    std::string current{default_locale};
    // Keyed by the exact tag passed to ensure_bundle. Only register_override removes entries, and
    // it removes all of them.
    StringMap<std::unique_ptr<const fluent::Bundle>> bundles;
    // Keyed by override_key; each list holds its sources in registration order.
    StringMap<std::vector<std::string>> overrides;
    // Counts each successful build, including rebuilds after the cache is cleared, which makes
    // repeated builds visible through bundles_built.
    std::uint64_t builds = 0;

    // Exact comparison, so "es_PE" does not find an "es-PE" catalog.
    const Catalog* catalog(std::string_view tag) const {
        const auto it =
            std::find_if(catalogs.begin(), catalogs.end(), [&](const Catalog& c) { return c.tag == tag; });
        return it == catalogs.end() ? nullptr : &*it;
    }

    // Builds and caches the bundle of `tag` unless it is cached: its catalog
    // (a catalog with syntax errors fails the whole locale), then its override
    // sources in registration order, each replacing earlier messages; an
    // override that does not parse is logged and left out. Lock held exclusively.
    [[nodiscard]] std::expected<void, LocalizeError> ensure_bundle(std::string_view tag) {
        if (bundles.contains(tag)) return {};
        const Catalog* source = catalog(tag);
        const auto overridden = overrides.find(tag);
        // An override list that exists but is empty counts as no override.
        const bool has_overrides = overridden != overrides.end() && !overridden->second.empty();
        if (!source && !has_overrides)
            return std::unexpected(LocalizeError{LocalizeErrorKind::NotCatalogued, std::string(tag), {}});

        // Checked even for catalogued tags, because the Bundle is constructed from the parsed
        // identifier.
        auto id = parse_language_id(tag);
        if (!id)
            return std::unexpected(
                LocalizeError{LocalizeErrorKind::InvalidLocale, std::string(tag), to_string(id.error())});

        // Placeables are formatted without the Unicode isolation marks that Fluent adds by
        // default.
        auto bundle = std::make_unique<fluent::Bundle>(std::move(*id));
        bundle->set_use_isolating(false);
        if (source) {
            fluent::ParseResult parsed = fluent::parse(source->text);
            if (!parsed.errors.empty())
                return std::unexpected(LocalizeError{LocalizeErrorKind::Parse, std::string(tag),
                                                     join_syntax_errors(parsed.errors)});
            // Repeated ids inside the catalog do not fail the build; they are only logged.
            const std::vector<fluent::OverridingError> repeated = bundle->add_resource(parsed.resource);
            if (!repeated.empty()) {
                detail::warn(fmt::format("errores al añadir recurso embebido a bundle '{}'", tag),
                             {{"errs", fluent::to_debug(repeated)}});
            }
        }
        if (has_overrides) {
            for (const std::string& text : overridden->second) {
                fluent::ParseResult parsed = fluent::parse(text);
                if (!parsed.errors.empty()) {
                    detail::warn(fmt::format("override de '{}' no parsea — se omite", tag),
                                 {{"errs", fluent::to_debug(parsed.errors)}});
                    continue;
                }
                bundle->add_resource_overriding(parsed.resource);
            }
        }
        // Every failure above returns before this point and caches nothing for the tag, so the
        // next call tries again.
        bundles.insert_or_assign(std::string(tag), std::move(bundle));
        ++builds;
        return {};
    }

    std::vector<std::string> known_locales() const {
        std::vector<std::string> known;
        for (const Catalog& c : catalogs)
            known.emplace_back(c.tag);
        // Override keys come from an unordered_map, so their order after the catalog tags is
        // unspecified.
        for (const auto& [tag, sources] : overrides) {
            if (std::find(known.begin(), known.end(), tag) == known.end()) known.push_back(tag);
        }
        return known;
    }

    // The tag an override is filed under: the catalog tag itself, else the
    // catalog tag of the same language, else the tag as given.
    std::string override_key(std::string_view tag) const {
        // Example: with catalogs es-PE, qu-PE and en-US, "en-GB" is filed under "en-US", while
        // "fr" stays "fr".
        if (catalog(tag)) return std::string(tag);
        const std::string_view language = detail::primary_subtag(tag);
        for (const Catalog& c : catalogs) {
            if (detail::known_tag_language(c.tag) == language) return std::string(c.tag);
        }
        return std::string(tag);
    }
};

Localizer::Localizer(std::span<const Catalog> catalogs) : state_(std::make_unique<State>()) {
    state_->catalogs = catalogs;
}

Localizer::~Localizer() = default;

// On failure current is unchanged. A tag with neither a catalog nor overrides fails with
// NotCatalogued.
std::expected<void, LocalizeError> Localizer::set_locale(std::string_view tag) {
    std::unique_lock guard(state_->lock);
    auto built = state_->ensure_bundle(tag);
    if (built) state_->current = tag;
    return built;
}

std::string Localizer::current_locale() const {
    std::shared_lock guard(state_->lock);
    return state_->current;
}

std::string Localizer::t(std::string_view id) {
    return resolve(id, nullptr);
}

std::string Localizer::t_args(std::string_view id, std::span<const Arg> args) {
    fluent::Arguments arguments;
    for (const Arg& a : args)
        arguments.set(std::string(a.name), std::string(a.value));
    return resolve(id, &arguments);
}

std::string Localizer::resolve(std::string_view id, const fluent::Arguments* args) {
    State& s = *state_;
    std::shared_lock shared(s.lock);
    if (s.bundles.empty()) {
        // Never upgrade a shared lock: release it, take the lock exclusively
        // and test again, so that racing first lookups build "es-PE" once.
        shared.unlock();
        {
            std::unique_lock exclusive(s.lock);
            if (s.bundles.empty()) {
                (void)s.ensure_bundle(default_locale);
                // The build result is ignored; if the default fails, the cache stays empty and the
                // next lookup retries. Whenever the cache is found empty, current becomes the
                // default, replacing any tag chosen earlier with set_locale.
                s.current = default_locale;
            }
        }
        // Another thread may change the cache between unlock and relock, so the lookup below can
        // still miss and return the id.
        shared.lock();
    }

    const auto found = s.bundles.find(s.current);
    if (found == s.bundles.end()) return std::string(id);
    std::vector<fluent::ResolverError> errors;
    std::optional<std::string> text = found->second->format_message(id, args, errors);
    // A missing message yields the id itself; for example, t("no-such-id") returns "no-such-id".
    if (!text) return std::string(id);
    // Resolver errors still produce text, which is returned after the errors are logged.
    if (!errors.empty()) {
        detail::warn(fmt::format("errores formateando '{}' en locale '{}'", id, s.current),
                     {{"errors", fluent::to_debug(errors)}});
    }
    return std::move(*text);
}

std::expected<void, LocalizeError> Localizer::register_override(std::string_view tag, std::string source) {
    // Validated before locking, so an invalid tag neither touches the state nor clears the cache.
    if (auto id = parse_language_id(tag); !id)
        return std::unexpected(
            LocalizeError{LocalizeErrorKind::InvalidLocale, std::string(tag), to_string(id.error())});
    std::unique_lock guard(state_->lock);
    state_->overrides[state_->override_key(tag)].push_back(std::move(source));
    // Every bundle is dropped, not only this tag's, so the next resolve or set_locale builds again
    // and bundles_built grows.
    state_->bundles.clear();
    return {};
}

std::vector<std::string> Localizer::available_locales() const {
    std::shared_lock guard(state_->lock);
    return state_->known_locales();
}

std::uint64_t Localizer::bundles_built() const {
    std::shared_lock guard(state_->lock);
    return state_->builds;
}

// Function-local static: constructed on first use, and the language makes its initialization
// thread-safe.
Localizer& process_localizer() {
    static Localizer localizer;
    return localizer;
}

std::expected<void, LocalizeError> set_locale(std::string_view tag) {
    return process_localizer().set_locale(tag);
}
std::string current_locale() {
    return process_localizer().current_locale();
}
std::string t(std::string_view id) {
    return process_localizer().t(id);
}
std::string t_args(std::string_view id, std::span<const Arg> args) {
    return process_localizer().t_args(id, args);
}
std::expected<void, LocalizeError> register_override(std::string_view tag, std::string source) {
    return process_localizer().register_override(tag, std::move(source));
}
std::size_t load_overrides_from_dir(const std::filesystem::path& dir) {
    return process_localizer().load_overrides_from_dir(dir);
}
std::vector<std::string> available_locales() {
    return process_localizer().available_locales();
}

}  // namespace tresk
