#pragma once
// Foldable regions and enclosing blocks found from indentation alone: a
// non-blank line followed by more deeply indented lines heads a region, which
// runs to its last deeper line (blank lines inside it belong to it, blank
// lines after it do not). The editor keeps only the folded headers and asks
// these functions again whenever it needs the regions, so folds follow edits.
//
// Indentation: a TAB moves the width to the next multiple of 4, a space adds
// 1, the first other character ends the scan. A line that reaches an LF, a CR
// or its end with nothing but spaces and tabs is blank and has none; any other
// character (a VT, an FF or another line break of the buffer included) is
// content.

#include <compare>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vossmer-text-editor-core/buffer.hpp"

namespace vossmer::editor::plegado {

// A foldable region: its header line and its last line, both inclusive,
// header < ultima; folding it hides header + 1 to ultima.
struct Region {
    std::size_t cabecera = 0;
    std::size_t ultima = 0;
    auto operator<=>(const Region&) const = default;
};

// The most lines the sticky-line scan reads forwards and backwards.
inline constexpr std::size_t kLimitePegajosas = 2000;

// The indentation width of a line's text; none for a blank line.
std::optional<std::size_t> sangria(std::string_view linea);
// The indentation of `line` of the buffer, as sangria of its text; none past
// the last line.
std::optional<std::size_t> sangria_de_linea(const Buffer& buffer, std::size_t line);
// The indentation of every line of the buffer, in one pass over the text.
std::vector<std::optional<std::size_t>> sangrias(const Buffer& buffer);

// The region headed by `line`; none past the last line, for a blank line, or
// when no deeper line follows before a line indented no deeper.
std::optional<Region> plegable_desde(const Buffer& buffer, std::size_t line);
// Whether `line` heads a region: the next non-blank line is indented deeper.
bool hay_plegable_en(const Buffer& buffer, std::size_t line);

// All regions of the lines, ordered by header line.
std::vector<Region> plegables(std::span<const std::string_view> lineas);
// The same from the indentation of each line.
std::vector<Region> plegables(std::span<const std::optional<std::size_t>> sangrias);
// All regions of the buffer's lines.
std::vector<Region> plegables(const Buffer& buffer);
// The region whose header is `line`, if any.
std::optional<Region> plegable_en(std::span<const Region> regiones, std::size_t line);

// The header lines of the blocks enclosing `line`, outermost first, reading at
// most `limite` lines forwards (to find the first non-blank line from `line`
// on, whose indentation is the reference) and backwards. Empty when no
// non-blank line is found.
std::vector<std::size_t> cadena_de_bloques(const Buffer& buffer, std::size_t line, std::size_t limite);

}  // namespace vossmer::editor::plegado
