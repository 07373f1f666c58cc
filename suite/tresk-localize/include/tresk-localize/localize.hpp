#pragma once
// Message lookup in the current locale. One process-wide `Localizer` serves
// every thread behind one reader-writer lock; the free functions below use it.
// Lookups never fail: an id without a message comes back as the id itself.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tresk-localize/catalogs.hpp"

namespace tresk {

namespace fluent {
class Arguments;
}

enum class LocalizeErrorKind {
    NotCatalogued,  // the tag has neither a catalog nor overrides
    Parse,          // the tag's catalog has syntax errors; `detail` lists them joined by "; "
    InvalidLocale,  // the tag is not a language identifier; `detail` says why
};

struct LocalizeError {
    LocalizeErrorKind kind;
    std::string tag;
    std::string detail;

    bool operator==(const LocalizeError&) const = default;
};

// Spanish display text: "locale 'fr-FR' no está catalogado", "parseando
// catálogo de 'es-PE': …", "identificador de locale inválido 'x y': …".
std::string to_string(const LocalizeError& error);

// One named argument of a formatted message; numbers are formatted by the caller.
struct Arg {
    std::string_view name;
    std::string_view value;
};

// The localization state: the current locale tag, one cached bundle per tag
// and the override sources registered per tag. Thread-safe; bundles are built
// under the exclusive lock, lookups run under the shared lock.
class Localizer {
  public:
    // `catalogs` must outlive the localizer.
    explicit Localizer(std::span<const Catalog> catalogs = embedded_catalogs());
    ~Localizer();
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    // Makes `tag` current, building its bundle when it is not cached. On
    // failure the current locale and the cache stay as they were.
    [[nodiscard]] std::expected<void, LocalizeError> set_locale(std::string_view tag);

    std::string current_locale() const;

    // The message `id` in the current locale. The first lookup after the cache
    // was emptied (at start, or after an override was registered) builds
    // "es-PE" and makes it current. Missing message or bundle: the id itself.
    // Formatting errors are logged once per lookup and the text with
    // placeholders such as "{$count}" is returned all the same.
    std::string t(std::string_view id);
    std::string t_args(std::string_view id, std::span<const Arg> args);
    std::string t_args(std::string_view id, std::initializer_list<Arg> args) {
        return t_args(id, std::span<const Arg>(args.begin(), args.size()));
    }

    // Adds a Fluent source for a tag ("-" or "_" separated). The source is
    // filed under the catalog tag of the same language when there is one
    // ("es", "es_AR" → "es-PE"), else under the tag as given. Empties the
    // bundle cache; the source is parsed only when a bundle is built.
    [[nodiscard]] std::expected<void, LocalizeError> register_override(std::string_view tag,
                                                                       std::string source);

    // Registers every "<tag>.ftl" file of `dir` (extension exactly "ftl").
    // Unreadable files (anything but a regular file among them: a named pipe is
    // not waited on) and invalid tags are logged and skipped; a directory that
    // cannot be listed gives 0 without a warning.
    std::size_t load_overrides_from_dir(const std::filesystem::path& dir);

    // The catalog tags in table order, then the tags that have only overrides.
    std::vector<std::string> available_locales() const;

    // Start-up: loads the overrides of `locales_dir` (when given) and makes
    // current the locale that best matches `system_tag` (absent: "es-PE").
    void init(const std::optional<std::filesystem::path>& locales_dir,
              const std::optional<std::string>& system_tag);

    // How many bundles were built since construction (a diagnostic).
    std::uint64_t bundles_built() const;

  private:
    struct State;
    std::string resolve(std::string_view id, const fluent::Arguments* args);
    std::unique_ptr<State> state_;
};

// The process-wide localizer, created on first use.
Localizer& process_localizer();

[[nodiscard]] std::expected<void, LocalizeError> set_locale(std::string_view tag);
std::string current_locale();
std::string t(std::string_view id);
std::string t_args(std::string_view id, std::span<const Arg> args);
inline std::string t_args(std::string_view id, std::initializer_list<Arg> args) {
    return t_args(id, std::span<const Arg>(args.begin(), args.size()));
}
[[nodiscard]] std::expected<void, LocalizeError> register_override(std::string_view tag, std::string source);
std::size_t load_overrides_from_dir(const std::filesystem::path& dir);
// The overrides of the per-user locales folder; 0 when there is none.
std::size_t load_system_overrides();
// The "locales" folder of the per-user configuration folder, if there is one.
std::optional<std::filesystem::path> user_locales_dir();
std::vector<std::string> available_locales();
// Loads the per-user overrides and chooses the locale from the system's.
void init();

// The system's preferred locale as a language tag, from the first non-empty
// of LC_ALL, LC_MESSAGES and LANG: "en_US.UTF-8" gives "en-US"; "C", "POSIX"
// and no value give none.
std::optional<std::string> system_locale_tag();
std::optional<std::string> locale_tag_from_posix(std::string_view posix_locale);

// The known tag equal to `system_tag`, else the first known tag whose language
// equals the system tag's primary subtag, else "es-PE".
std::string choose_locale(std::string_view system_tag, std::span<const std::string> known);

}  // namespace tresk
