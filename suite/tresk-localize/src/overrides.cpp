// Override files and the start-up choice of the locale.

#include "tresk-localize/localize.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <qelt-config/paths.hpp>
#include <suite-base/read_file.hpp>
#include <suite-base/utf8.hpp>

#include "log.hpp"
#include "tags.hpp"

namespace tresk {

namespace {

// The whole file as UTF-8 text, or a Spanish description of why it cannot be.
// Only regular files within the default size limit are read, and opening never
// waits: a named pipe in the locales folder must not block start-up.
[[nodiscard]] std::expected<std::string, std::string> read_utf8_file(const std::filesystem::path& path) {
    // read_regular_file has three outcomes: an error, no file (an empty optional), or the bytes.
    auto bytes = suite::read_regular_file(path);
    if (!bytes) return std::unexpected(bytes.error().message());
    if (!*bytes) return std::unexpected(std::generic_category().message(ENOENT));  // gone since listed
    if (!suite::is_valid_utf8(**bytes)) return std::unexpected("el contenido no es UTF-8 válido");
    return std::move(**bytes);
}

}  // namespace

// Registers each .ftl file whose stem is valid UTF-8 under its stem as the tag, so "qu-PE.ftl"
// goes under "qu-PE", and counts only successful registrations. Directory errors are not thrown:
// failing to open returns 0, and a failed increment ends the loop with the count so far.
std::size_t Localizer::load_overrides_from_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return 0;
    std::size_t count = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::filesystem::path path = it->path();
        // extension() keeps the dot and is compared case-sensitively, so "x.FTL" and "x.ftl.bak"
        // are skipped.
        const std::string extension = path.extension().native();
        const std::string stem = path.stem().native();
        if (extension != ".ftl" || !suite::is_valid_utf8(stem)) continue;

        auto text = read_utf8_file(path);
        if (!text) {
            detail::warn(fmt::format("no se pudo leer override '{}'", path.native()),
                         {{"e", detail::quoted_field(text.error())}});
            continue;
        }
        // Each successful registration clears the whole bundle cache.
        auto registered = register_override(stem, std::move(*text));
        if (!registered) {
            detail::warn(fmt::format("override '{}' inválido", path.native()),
                         {{"e", detail::quoted_field(to_string(registered.error()))}});
            continue;
        }
        ++count;
    }
    return count;
}

// Overrides are loaded first so that their tags count as known locales for the choice. The
// set_locale result is discarded, so on failure the previous locale stays.
void Localizer::init(const std::optional<std::filesystem::path>& locales_dir,
                     const std::optional<std::string>& system_tag) {
    if (locales_dir) (void)load_overrides_from_dir(*locales_dir);
    const std::string wanted = system_tag.value_or(std::string(default_locale));
    const std::vector<std::string> known = available_locales();
    (void)set_locale(choose_locale(wanted, known));
}

// Example: with known {"es-PE", "qu-PE", "en-US"}, "en_GB" has no exact match, but its language
// "en" matches "en-US"; "fr-FR" gets default_locale.
std::string choose_locale(std::string_view system_tag, std::span<const std::string> known) {
    for (const std::string& tag : known)
        if (tag == system_tag) return tag;
    const std::string_view language = detail::primary_subtag(system_tag);
    for (const std::string& tag : known)
        if (detail::known_tag_language(tag) == language) return tag;
    return std::string(default_locale);
}

std::optional<std::string> locale_tag_from_posix(std::string_view posix_locale) {
    // language[_territory][.codeset][@modifier]
    std::string_view name = posix_locale.substr(0, posix_locale.find_first_of(".@"));
    // When neither "." nor "@" is present, find_first_of returns npos and substr keeps the whole
    // string. Example: "es_PE.UTF-8" gives "es-PE", and "de@euro" gives "de".
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    std::string tag(name);
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

std::optional<std::string> system_locale_tag() {
    // The first set, non-empty variable decides; if it holds "C", the result is nullopt without
    // consulting later variables.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return locale_tag_from_posix(value);
    }
    return std::nullopt;
}

// Only builds the path; nullopt when qelt::config_dir gives none.
std::optional<std::filesystem::path> user_locales_dir() {
    auto config = qelt::config_dir();
    if (!config) return std::nullopt;
    return *config / "locales";
}

std::size_t load_system_overrides() {
    const auto dir = user_locales_dir();
    return dir ? load_overrides_from_dir(*dir) : 0;
}

void init() {
    process_localizer().init(user_locales_dir(), system_locale_tag());
}

}  // namespace tresk
