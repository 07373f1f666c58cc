#pragma once
// The two ways locale tags are compared by language, kept apart on purpose:
// any tag may use "-" or "_", the catalog tags always use "-".

#include <string_view>

namespace tresk::detail {

// The text of a tag up to its first "-" or "_" (the whole tag without one).
inline std::string_view primary_subtag(std::string_view tag) {
    return tag.substr(0, tag.find_first_of("-_"));
}

// The text of a known tag up to its first "-".
inline std::string_view known_tag_language(std::string_view tag) {
    return tag.substr(0, tag.find('-'));
}

}  // namespace tresk::detail
