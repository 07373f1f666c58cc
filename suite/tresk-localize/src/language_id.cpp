/*
 * Parses a locale tag such as "es_PE" or "sl-Latn-IT-rozaj" into a LanguageIdentifier with
 * canonical case, and to_string prints it back with "-" separators. The tag is split into subtags.
 * The first must be a language, and the rest are matched by length and character class in the
 * fixed order script, region, variants. Each failure maps to one of two LanguageIdError values,
 * which to_string turns into Spanish text.
 */
#include "tresk-localize/language_id.hpp"

#include <algorithm>

namespace tresk {

namespace {

// ASCII only: bytes outside A–Z and a–z, including every UTF-8 byte, are never letters, so
// non-ASCII subtags fail each check.
bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_alnum(char c) {
    return is_alpha(c) || is_digit(c);
}

bool all_of(std::string_view s, bool (*pred)(char)) {
    return std::all_of(s.begin(), s.end(), pred);
}

// Only ASCII letters change case; every other byte is copied as it is.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Example: "lATN" becomes "Latn", and an empty string stays empty.
std::string title(std::string_view s) {
    std::string out = lower(s);
    if (!out.empty()) out[0] = upper(out.substr(0, 1))[0];
    return out;
}

// A 4-letter subtag is never a language, so it is left to is_script.
bool is_language(std::string_view s) {
    return ((s.size() >= 2 && s.size() <= 3) || (s.size() >= 5 && s.size() <= 8)) && all_of(s, is_alpha);
}
bool is_script(std::string_view s) {
    return s.size() == 4 && all_of(s, is_alpha);
}
bool is_region(std::string_view s) {
    // Example: "PE" and "419" are regions, while "P3" and "4a9" are not.
    return (s.size() == 2 && all_of(s, is_alpha)) || (s.size() == 3 && all_of(s, is_digit));
}
bool is_variant(std::string_view s) {
    // A 4-character variant must start with a digit, such as "1996".
    if (s.size() >= 5 && s.size() <= 8) return all_of(s, is_alnum);
    return s.size() == 4 && is_digit(s[0]) && all_of(s, is_alnum);
}

// Splits at "-" and "_", keeping empty pieces so that "es--PE" fails.
std::vector<std::string_view> subtags(std::string_view tag) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Running i up to tag.size() emits the last piece, and an empty tag yields one empty piece, so
    // parts[0] always exists in the parser. Example: "es--PE" gives "es", "", "PE".
    for (std::size_t i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == '-' || tag[i] == '_') {
            out.push_back(tag.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

}  // namespace

std::string to_string(LanguageIdError error) {
    switch (error) {
        case LanguageIdError::InvalidLanguage:
            return "la subetiqueta de idioma no es válida";
        case LanguageIdError::InvalidSubtag:
            return "subetiqueta no válida";
    }
    return "error desconocido";
}

std::string LanguageIdentifier::to_string() const {
    std::string out = language;
    if (script) out += "-" + *script;
    if (region) out += "-" + *region;
    for (const std::string& v : variants)
        out += "-" + v;
    return out;
}

std::expected<LanguageIdentifier, LanguageIdError> parse_language_id(std::string_view tag) {
    const std::vector<std::string_view> parts = subtags(tag);
    if (!is_language(parts[0])) return std::unexpected(LanguageIdError::InvalidLanguage);

    LanguageIdentifier id;
    id.language = lower(parts[0]);
    // next only moves forward: after a region no script is accepted, and after a variant neither
    // is, so "es-PE-Latn" fails with InvalidSubtag.
    enum class Next { script, region, variant } next = Next::script;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (next == Next::script && is_script(part)) {
            id.script = title(part);
            next = Next::region;
        } else if (next != Next::variant && is_region(part)) {
            // Also reached while next is script, because the script is optional, so "es-PE" goes
            // straight to the region.
            id.region = upper(part);
            next = Next::variant;
        } else if (is_variant(part)) {
            std::string variant = lower(part);
            // Duplicates are compared after lowercasing, so "ca-valencia-VALENCIA" is rejected.
            if (std::find(id.variants.begin(), id.variants.end(), variant) != id.variants.end())
                return std::unexpected(LanguageIdError::InvalidSubtag);
            id.variants.push_back(std::move(variant));
            next = Next::variant;
        } else {
            return std::unexpected(LanguageIdError::InvalidSubtag);
        }
    }
    return id;
}

}  // namespace tresk
