#pragma once
// The message catalogs built into the program: one Fluent source text per
// locale tag, UTF-8, never written.

#include <span>
#include <string_view>

namespace tresk {

struct Catalog {
    std::string_view tag;
    std::string_view text;
};

// "es-PE" (the default), "qu-PE" and "en-US", in this order. A tag has a
// catalog only when it equals one of these byte for byte.
std::span<const Catalog> embedded_catalogs();

// The tag of the default locale, which every process starts in.
inline constexpr std::string_view default_locale = "es-PE";

}  // namespace tresk
