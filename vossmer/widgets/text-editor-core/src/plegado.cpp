/*
 * Measures each line's leading indentation in columns, with a tab moving to the next multiple of
 * four, and builds indentation-based fold regions and chains of enclosing block headers from those
 * widths. A line that is empty or holds only spaces and tabs gets no width, and the folding
 * routines skip such lines instead of letting them end a block. Medida is the one place widths are
 * computed; it is fed bytes from a string_view or characters from a buffer cursor. plegables works
 * from a precomputed width per line, while plegable_desde, hay_plegable_en and cadena_de_bloques
 * measure lines as they visit them, one scan per visited line.
 */
#include "vossmer-text-editor-core/plegado.hpp"

#include <algorithm>
#include <utility>

#include "vossmer-text-editor-core/lineas.hpp"

namespace vossmer::editor::plegado {

namespace {

// Column reached by a tab typed at column `width`: the next multiple of four strictly beyond it,
// so 0 gives 4, 5 gives 8 and 8 gives 12.
constexpr std::size_t next_tab_stop(std::size_t width) {
    return width / 4 * 4 + 4;
}

// The indentation scan over characters coming one by one.
class Medida {
  public:
    // False once the scan has ended, with the result in `resultado`.
    bool sigue(char32_t c) {
        // Each space adds one column.
        if (c == U' ') {
            ++ancho_;
            return true;
        }
        if (c == U'\t') {
            ancho_ = next_tab_stop(ancho_);
            return true;
        }
        // A line break ends the scan with no result, which is how blank and whitespace-only lines
        // come out as nullopt. Any other character fixes the width at the columns counted so far.
        // Input that simply runs out also leaves the result empty.
        if (c != U'\n' && c != U'\r') resultado = ancho_;
        return false;
    }
    // Stays empty until a character other than space, tab, CR or LF is seen.
    std::optional<std::size_t> resultado;

  private:
    // Columns counted so far, with tabs already expanded.
    std::size_t ancho_ = 0;
};

}  // namespace

// Width of the leading whitespace of `linea`, or nullopt when nothing else comes before its end or
// first line break. For example "\t  x" gives 4 + 1 + 1 = 6.
std::optional<std::size_t> sangria(std::string_view linea) {
    Medida medida;
    // Spaces, tabs, CR and LF are single bytes: bytes of a multi-byte
    // character are content whatever they decode to.
    for (const char byte : linea)
        if (!medida.sigue(static_cast<unsigned char>(byte))) break;
    return medida.resultado;
}

// Same measure, read from the buffer starting at the line's first character. The scan stops at the
// first LF or CR, so it does not run into the next line. A line index past the end gives nullopt.
std::optional<std::size_t> sangria_de_linea(const Buffer& buffer, std::size_t line) {
    if (line >= buffer.len_lines()) return std::nullopt;
    CharCursor chars = buffer.chars_at(buffer.line_to_char(line));
    Medida medida;
    while (const std::optional<char32_t> c = chars.next())
        if (!medida.sigue(*c)) break;
    return medida.resultado;
}

// One entry per line that recorrer_lineas reports, in its order, each measured by sangria.
std::vector<std::optional<std::size_t>> sangrias(const Buffer& buffer) {
    std::vector<std::optional<std::size_t>> out;
    out.reserve(buffer.len_lines());
    recorrer_lineas(buffer, [&](std::size_t, std::string_view line) { out.push_back(sangria(line)); });
    return out;
}

std::optional<Region> plegable_desde(const Buffer& buffer, std::size_t line) {
    const std::optional<std::size_t> header = sangria_de_linea(buffer, line);
    if (!header) return std::nullopt;
    std::optional<std::size_t> last;
    for (std::size_t i = line + 1; i < buffer.len_lines(); ++i) {
        const std::optional<std::size_t> width = sangria_de_linea(buffer, i);
        if (!width) continue;
        if (*width <= *header) break;
        last = i;
    }
    if (!last) return std::nullopt;
    return Region{.cabecera = line, .ultima = *last};
}

// Gives the same answer as whether plegable_desde returns a region, but it only looks at the first
// non-blank line after the header.
bool hay_plegable_en(const Buffer& buffer, std::size_t line) {
    const std::optional<std::size_t> header = sangria_de_linea(buffer, line);
    if (!header) return false;
    for (std::size_t i = line + 1; i < buffer.len_lines(); ++i)
        if (const std::optional<std::size_t> width = sangria_de_linea(buffer, i)) return *width > *header;
    return false;
}

// Builds every fold in one pass over precomputed widths. The stack holds open headers with
// strictly increasing widths. Each line pops every header at its width or deeper and closes it at
// the last non-blank line before it.
std::vector<Region> plegables(std::span<const std::optional<std::size_t>> widths) {
    struct Open {
        std::size_t line;
        std::size_t width;
    };
    std::vector<Region> regions;
    std::vector<Open> stack;
    // Last non-blank line seen so far, which is where a header closed by the current line ends.
    std::size_t previous = 0;
    // A header that is closed before any line follows it gets previous equal to itself and
    // produces no region.
    const auto close = [&](const Open& open) {
        if (open.line < previous) regions.push_back({.cabecera = open.line, .ultima = previous});
    };
    for (std::size_t line = 0; line < widths.size(); ++line) {
        if (!widths[line]) continue;
        const std::size_t width = *widths[line];
        while (!stack.empty() && stack.back().width >= width) {
            close(stack.back());
            stack.pop_back();
        }
        stack.push_back({line, width});
        // Updated after the pops, so those pops close at the line before this one.
        previous = line;
    }
    // Headers still open at the end close at the last non-blank line, innermost first.
    for (auto open = stack.rbegin(); open != stack.rend(); ++open)
        close(*open);
    // Regions were appended innermost first, and sorting by header puts them back in document
    // order.
    std::ranges::stable_sort(regions, {}, &Region::cabecera);
    return regions;
}

// Measures each string with sangria, then folds the widths as above.
std::vector<Region> plegables(std::span<const std::string_view> lineas) {
    std::vector<std::optional<std::size_t>> widths;
    widths.reserve(lineas.size());
    for (const std::string_view linea : lineas)
        widths.push_back(sangria(linea));
    return plegables(std::span<const std::optional<std::size_t>>(widths));
}

std::vector<Region> plegables(const Buffer& buffer) {
    const std::vector<std::optional<std::size_t>> widths = sangrias(buffer);
    return plegables(std::span<const std::optional<std::size_t>>(widths));
}

// Linear search for the first region whose header is `line`, so `regiones` does not need to be
// sorted.
std::optional<Region> plegable_en(std::span<const Region> regiones, std::size_t line) {
    const auto found = std::ranges::find(regiones, line, &Region::cabecera);
    if (found == regiones.end()) return std::nullopt;
    return *found;
}

std::vector<std::size_t> cadena_de_bloques(const Buffer& buffer, std::size_t line, std::size_t limite) {
    const std::size_t count = buffer.len_lines();
    // min(count, line + limite), written so the sum cannot overflow; it also gives count when
    // `line` is already past the end.
    const std::size_t forward_end = limite >= count || line >= count - limite ? count : line + limite;
    std::optional<std::size_t> reference;
    for (std::size_t i = line; i < forward_end && !reference; ++i)
        reference = sangria_de_linea(buffer, i);
    // An empty chain results when the forward window has no non-blank line, which includes `line`
    // being out of range.
    if (!reference) return {};

    std::vector<std::size_t> chain;
    // Lowest line the upward walk may reach, clamped at 0.
    const std::size_t lowest = line > limite ? line - limite : 0;
    // Visits line - 1 down to `lowest` inclusive without wrapping below 0.
    for (std::size_t i = line; i-- > lowest;) {
        const std::optional<std::size_t> width = sangria_de_linea(buffer, i);
        if (!width || *width >= *reference) continue;
        chain.push_back(i);
        reference = width;
        // A zero-width line cannot have anything less indented above it.
        if (*width == 0) break;
    }
    // The chain was collected innermost first.
    std::ranges::reverse(chain);
    return chain;
}

}  // namespace vossmer::editor::plegado
