#pragma once
// Language identifiers: the language, script, region and variant subtags of a
// locale tag such as "es-PE" or "sr_Latn_RS", parsed and written in canonical
// case.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tresk {

// Why a text is not a language identifier.
enum class LanguageIdError {
    InvalidLanguage,  // the first subtag is empty or not 2-3 or 5-8 ASCII letters
    InvalidSubtag,    // a later subtag is empty, misplaced or of an unknown shape
};

// Spanish display text of a language-identifier error.
std::string to_string(LanguageIdError error);

// A parsed language identifier in canonical case: language lower case ("und"
// when unknown), script title case, region upper case, variants lower case.
struct LanguageIdentifier {
    std::string language;
    std::optional<std::string> script;
    std::optional<std::string> region;
    std::vector<std::string> variants;

    // The canonical tag with "-" separators, e.g. "sr-Latn-RS".
    std::string to_string() const;

    bool operator==(const LanguageIdentifier&) const = default;
};

// Parses a tag made of subtags separated by "-" or "_": a language (2-3 or
// 5-8 letters, or "und"), then optionally a script (4 letters), a region (2
// letters or 3 digits) and variants (5-8 alphanumerics, or a digit followed by
// 3 alphanumerics). Case is not significant. Blanks, empty subtags and anything
// else fail.
[[nodiscard]] std::expected<LanguageIdentifier, LanguageIdError> parse_language_id(std::string_view tag);

}  // namespace tresk
