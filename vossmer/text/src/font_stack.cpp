/*
 * Parses CSS-style values for font families, font features and font variations into lists, and
 * maps generic family names to and from GenericFamily. All three parsers first split the input at
 * commas outside quotes, then read each item on its own. Items they cannot read are dropped, so
 * bad input shortens the result instead of failing.
 */
#include <vossmer-text/font.hpp>

#include "font_impl.hpp"

#include <array>
#include <charconv>

namespace vossmer::text {

namespace {

// Indexed by GenericFamily value in both directions, so the entries must stay in the enum's order.
constexpr std::array<std::string_view, generic_family_count> generic_names = {
    "serif",         "sans-serif",   "monospace",  "cursive", "fantasy", "system-ui", "ui-serif",
    "ui-sans-serif", "ui-monospace", "ui-rounded", "emoji",   "math",    "fangsong",
};

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits at commas outside quotes.
std::vector<std::string_view> split_list(std::string_view s) {
    std::vector<std::string_view> out;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // No escapes are recognised and an unclosed quote runs to the end. Empty items are kept,
        // so a,,b gives a, an empty item, then b.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',') {
            out.push_back(trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    out.push_back(trim(s.substr(start)));
    return out;
}

// A quoted four-character tag at the start of `s`; the rest is left in `s`.
std::optional<std::uint32_t> take_tag(std::string_view& s) {
    // Needs an opening quote, four printable ASCII characters and the same closing quote. For
    // 'liga' off, the tag is liga and s is left holding off.
    if (s.size() < 6 || (s[0] != '"' && s[0] != '\'') || s[5] != s[0]) return std::nullopt;
    for (int i = 1; i <= 4; ++i)
        if (static_cast<unsigned char>(s[i]) < 0x20 || static_cast<unsigned char>(s[i]) > 0x7E)
            return std::nullopt;
    std::uint32_t tag = make_tag(s[1], s[2], s[3], s[4]);
    s = trim(s.substr(6));
    return tag;
}

}  // namespace

std::string_view to_string(GenericFamily g) {
    return generic_names[std::size_t(g)];
}

std::optional<GenericFamily> generic_family_from_name(std::string_view name) {
    std::string lower = ascii_lower(name);
    for (std::size_t i = 0; i < generic_names.size(); ++i)
        if (generic_names[i] == lower) return GenericFamily(i);
    return std::nullopt;
}

FontStack parse_font_stack(std::string_view css) {
    FontStack out;
    for (std::string_view item : split_list(css)) {
        if (item.empty()) continue;
        // A quoted name is taken as written, inner spaces included, and is never treated as a
        // generic, so 'serif' names a family called serif.
        if (item.size() >= 2 && (item.front() == '"' || item.front() == '\'') &&
            item.back() == item.front()) {
            std::string_view inner = item.substr(1, item.size() - 2);
            if (!inner.empty()) out.emplace_back(std::string(inner));
            continue;
        }
        // Unquoted names are compared against the generic names without regard to ASCII case.
        if (auto g = generic_family_from_name(item)) {
            out.emplace_back(*g);
            continue;
        }
        // Any other unquoted name has each run of white space collapsed to one space, so Times,
        // three spaces, New, a tab, Roman becomes Times New Roman.
        std::string name;
        bool blank = false;
        for (char c : item) {
            if (is_blank(c)) {
                blank = true;
                continue;
            }
            if (blank && !name.empty()) name.push_back(' ');
            blank = false;
            name.push_back(c);
        }
        out.emplace_back(std::move(name));
    }
    return out;
}

std::vector<FontFeature> parse_font_features(std::string_view css) {
    std::vector<FontFeature> out;
    for (std::string_view item : split_list(css)) {
        auto tag = take_tag(item);
        if (!tag) continue;
        // A bare tag or on means 1 and off means 0. Any other value must be a whole unsigned
        // integer, so -1 or 1.5 drops the item.
        std::uint32_t value = 1;
        if (item.empty() || item == "on") {
            value = 1;
        } else if (item == "off") {
            value = 0;
        } else {
            auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
            if (ec != std::errc() || p != item.data() + item.size()) continue;
        }
        out.push_back({*tag, value});
    }
    return out;
}

std::vector<FontVariation> parse_font_variations(std::string_view css) {
    std::vector<FontVariation> out;
    for (std::string_view item : split_list(css)) {
        auto tag = take_tag(item);
        // Unlike a feature, a variation needs a number after its tag, and the whole rest of the
        // item must parse as a float.
        if (!tag || item.empty()) continue;
        float value = 0;
        auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (ec != std::errc() || p != item.data() + item.size()) continue;
        out.push_back({*tag, value});
    }
    return out;
}

}  // namespace vossmer::text
