#pragma once
// What an editor view needs besides the editor state: the default colours,
// the cutting of a line's coloured ranges into the pieces on one wrapped row,
// the window of rows a view shows and the indentation of indent guides. All
// of it reads its arguments and returns new values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vossmer-text-editor-core/highlight.hpp"
#include "vossmer-text-editor/geometria.hpp"
#include "vossmer-text/style.hpp"

namespace vossmer::editor {

class EditorState;

// The editor's fourteen colours in a fixed slot order; which part of a view
// paints with which slot is the view's choice.
struct EditorPalette {
    static constexpr std::size_t kSlots = 14;
    // The default value is the editor's default palette.
    std::array<text::RunBrush, kSlots> colores = defecto();

    static std::array<text::RunBrush, kSlots> defecto();
    bool operator==(const EditorPalette&) const = default;
};

// The colour quantised to 8 bits per component with its alpha multiplied by
// `factor` (clamped to [0, 1]; NaN counts as 0).
text::RunBrush faded(text::RunBrush color, float factor);

// The elements of one row cut from a line's list: the list itself, borrowed,
// when the line is one row, else a new list clipped to the row.
template <class T>
class DeFila {
  public:
    static DeFila prestada(std::span<const T> items) { return DeFila(items, std::nullopt); }
    static DeFila propia(std::vector<T> items) { return DeFila({}, std::move(items)); }

    std::span<const T> elementos() const { return propia_ ? std::span<const T>(*propia_) : prestada_; }
    bool es_prestada() const { return !propia_.has_value(); }

  private:
    DeFila(std::span<const T> prestada, std::optional<std::vector<T>> propia)
        : prestada_(prestada), propia_(std::move(propia)) {}

    std::span<const T> prestada_;
    std::optional<std::vector<T>> propia_;
};

// A styled column range of one line. Only `start` and `end` mean something
// here; cutting carries the other fields unchanged.
struct StyledSpan {
    std::optional<std::string> texto;
    std::array<std::uint32_t, 4> estilo{};
    // Character columns within the line, end exclusive.
    std::size_t start = 0;
    std::size_t end = 0;
    std::optional<std::array<std::uint32_t, 4>> fondo;
    std::optional<std::array<std::uint32_t, 4>> subrayado;
    std::uint16_t peso = 0;
    std::uint8_t banderas = 0;
    bool operator==(const StyledSpan&) const = default;
};

// The coloured byte runs of a line (its text given with or without its line
// break) on one row, re-based to the row's first byte and always clipped at
// the row's end.
DeFila<text::ColoredRun> runs_de_fila(std::span<const text::ColoredRun> runs, std::string_view linea,
                                      const DireccionFila& fila);
// A line's column spans on one row, re-based to the row's first column.
DeFila<Span> spans_de_fila(std::span<const Span> spans, const DireccionFila& fila);
DeFila<StyledSpan> styled_de_fila(std::span<const StyledSpan> spans, const DireccionFila& fila);

// One piece of a column range on one window row: columns counted from the
// row's first column, `ultimo` when the row is its line's last.
struct Tramo {
    std::size_t fila = 0;
    std::size_t desde = 0;
    std::size_t hasta = 0;
    bool ultimo = false;
    bool operator==(const Tramo&) const = default;
};

// A position within the window: the window row and the column within it.
struct EnVentana {
    std::size_t fila = 0;
    std::size_t columna = 0;
    bool operator==(const EnVentana&) const = default;
};

// The rows a view shows over one row layout: `filas` visible rows from
// `primera_fila`. Window row 0 is visible row `primera_fila`.
struct Ventana {
    const Disposicion& disposicion;
    std::size_t primera_fila = 0;
    std::size_t filas = 0;

    // The lines of the first and the last window row; (0, 0) for no rows.
    std::pair<std::size_t, std::size_t> rango_lineas() const;
    // The pieces of columns [desde, hasta) of `linea` on the window's rows;
    // none for an empty range or a hidden line.
    std::vector<Tramo> tramos(std::size_t linea, std::size_t desde, std::size_t hasta) const;
    // Where a position shows; none when hidden or outside the window. A column
    // before its row's start counts as the row's column 0.
    std::optional<EnVentana> ubicar(std::size_t linea, std::size_t columna) const;
    DireccionFila fila_de(std::size_t fila) const;
    std::size_t linea_de(std::size_t fila) const { return fila_de(fila).linea; }
};

// The indentation an indent guide uses: the line's own, or for a blank line
// that of the nearest non-blank line above, looking at most 64 lines up (0
// when none is found).
std::size_t sangria_efectiva(const EditorState& estado, std::size_t linea);

}  // namespace vossmer::editor
