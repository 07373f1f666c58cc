// The glyph table and the lookup of one glyph's icon.

#include <algorithm>
#include <array>
#include <string>

#include <suite-base/utf8.hpp>

#include "vossmer-icons/icon.hpp"

namespace vossmer::icons {

namespace {

// U+FE0F is the variation selector that requests emoji presentation. from_glyph strips trailing
// copies of it, so the text and emoji forms of a symbol find the same row.
constexpr char32_t emoji_presentation = 0xFE0F;

// clang-format off
// (one line per icon)
constexpr std::array<GlyphEntry, 135> glyphs{{
    {0x1F4C1, Icon::folder}, {0x1F4C2, Icon::folder},
    {0x1F4BE, Icon::save},
    {0x002B, Icon::plus}, {0x2795, Icon::plus},
    {0x00D7, Icon::x}, {0x2715, Icon::x}, {0x2716, Icon::x}, {0x2717, Icon::x},
    {0x2713, Icon::check}, {0x2714, Icon::check},
    {0x1F5D1, Icon::trash},
    {0x25B2, Icon::chevron_up}, {0x25B3, Icon::chevron_up},
    {0x25BC, Icon::chevron_down}, {0x25BD, Icon::chevron_down},
    {0x2039, Icon::chevron_left}, {0x25C0, Icon::chevron_left}, {0x25C1, Icon::chevron_left},
    {0x203A, Icon::chevron_right}, {0x25B7, Icon::chevron_right}, {0x276D, Icon::chevron_right},
        {0x276F, Icon::chevron_right}, {0x27E9, Icon::chevron_right},
    {0x1F50D, Icon::search}, {0x1F50E, Icon::search},
    {0x2139, Icon::info}, {0x24D8, Icon::info},
    {0x26A0, Icon::warning},
    {0x1F514, Icon::bell},
    {0x2699, Icon::settings}, {0x1F527, Icon::settings}, {0x1F6E0, Icon::settings},
    {0x23F5, Icon::play}, {0x25B6, Icon::play}, {0x25BA, Icon::play},
    {0x23F8, Icon::pause},
    {0x23F9, Icon::stop}, {0x25A0, Icon::stop},
    {0x23EA, Icon::skip_back}, {0x23EE, Icon::skip_back},
    {0x23E9, Icon::skip_forward}, {0x23ED, Icon::skip_forward},
    {0x1F508, Icon::volume}, {0x1F509, Icon::volume}, {0x1F50A, Icon::volume},
    {0x1F507, Icon::volume_mute},
    {0x1F501, Icon::repeat}, {0x1F502, Icon::repeat},
    {0x1F500, Icon::shuffle},
    {0x23FA, Icon::record}, {0x25C9, Icon::record}, {0x25CF, Icon::record}, {0x26AB, Icon::record},
    {0x1F39A, Icon::equalizer}, {0x1F39B, Icon::equalizer},
    {0x1F4F7, Icon::camera}, {0x1F4F8, Icon::camera},
    {0x1F5BC, Icon::image},
    {0x266A, Icon::music}, {0x266B, Icon::music}, {0x1F3B5, Icon::music}, {0x1F3B6, Icon::music},
    {0x1F39E, Icon::film}, {0x1F3AC, Icon::film}, {0x1F4FD, Icon::film},
    {0x1F4C3, Icon::file_text}, {0x1F4C4, Icon::file_text}, {0x1F4DD, Icon::file_text},
    {0x229E, Icon::grid}, {0x25A4, Icon::grid}, {0x25A6, Icon::grid}, {0x10A55, Icon::grid},
    {0x2261, Icon::rows}, {0x2263, Icon::rows}, {0x2630, Icon::rows}, {0x1D362, Icon::rows},
    {0x1F30D, Icon::globe}, {0x1F30E, Icon::globe}, {0x1F30F, Icon::globe}, {0x1F310, Icon::globe},
    {0x1F464, Icon::user}, {0x1F64D, Icon::user}, {0x1F9D1, Icon::user},
    {0x231A, Icon::clock}, {0x23F0, Icon::clock}, {0x25F4, Icon::clock}, {0x25F5, Icon::clock},
        {0x25F6, Icon::clock}, {0x25F7, Icon::clock}, {0x1F550, Icon::clock}, {0x1F552, Icon::clock},
    {0x23FB, Icon::power}, {0x23FC, Icon::power}, {0x2B58, Icon::power},
    {0x2709, Icon::mail}, {0x1F4E7, Icon::mail}, {0x1F4E8, Icon::mail}, {0x1F4E9, Icon::mail},
    {0x2328, Icon::keyboard},
    {0x1F3A8, Icon::palette},
    {0x1F50F, Icon::lock}, {0x1F510, Icon::lock}, {0x1F512, Icon::lock},
    {0x1F511, Icon::key}, {0x1F5DD, Icon::key},
    {0x1F4BB, Icon::monitor}, {0x1F5A5, Icon::monitor}, {0x1F5B3, Icon::monitor},
    {0x2605, Icon::sparkle}, {0x2606, Icon::sparkle}, {0x2726, Icon::sparkle}, {0x2728, Icon::sparkle},
        {0x2729, Icon::sparkle}, {0x2736, Icon::sparkle}, {0x2737, Icon::sparkle}, {0x2747, Icon::sparkle},
        {0x274B, Icon::sparkle},
    {0x1F399, Icon::mic}, {0x1F3A4, Icon::mic},
    {0x1F5B1, Icon::mouse},
    {0x2601, Icon::cloud},
    {0x25D0, Icon::moon}, {0x263E, Icon::moon}, {0x1F319, Icon::moon}, {0x1F31A, Icon::moon},
    {0x21BB, Icon::refresh}, {0x27F3, Icon::refresh}, {0x2941, Icon::refresh}, {0x1F503, Icon::refresh},
        {0x1F504, Icon::refresh},
    {0x1F9E9, Icon::puzzle},
    {0x2398, Icon::copy}, {0x29C9, Icon::copy}, {0x1F4CB, Icon::copy},
}};
// clang-format on

}  // namespace

// The span views the static table directly and stays valid for the whole program. Rows come in
// table order, and several code points often map to one icon.
std::span<const GlyphEntry> glyph_table() {
    return glyphs;
}

std::optional<Icon> from_glyph(std::string_view text) {
    // Malformed UTF-8 yields no icon before any decoding is tried.
    if (!suite::is_valid_utf8(text)) return std::nullopt;
    const std::u32string decoded = suite::decode_utf8(text);
    std::u32string_view rest = decoded;
    // Trims whitespace from both ends, as suite::is_white_space judges it, so a glyph padded with
    // spaces finds the same row as the bare glyph.
    while (!rest.empty() && suite::is_white_space(rest.front()))
        rest.remove_prefix(1);
    while (!rest.empty() && suite::is_white_space(rest.back()))
        rest.remove_suffix(1);
    // Runs after the whitespace trim, so only selectors at the very end of the trimmed text are
    // stripped, and any number of them.
    while (!rest.empty() && rest.back() == emoji_presentation)
        rest.remove_suffix(1);
    // Exactly one code point must remain. Empty or all-whitespace text leaves none, and
    // multi-code-point sequences leave more than one; both cases yield no icon.
    if (rest.size() != 1) return std::nullopt;
    // A linear search projects each row's code_point, and the first matching row wins. For
    // example, U+2699 followed by U+FE0F strips to U+2699 and returns Icon::settings.
    const auto row = std::ranges::find(glyphs, rest.front(), &GlyphEntry::code_point);
    if (row == glyphs.end()) return std::nullopt;
    return row->icon;
}

}  // namespace vossmer::icons
