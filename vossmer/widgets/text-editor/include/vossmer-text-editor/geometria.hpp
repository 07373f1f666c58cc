#pragma once
// The editor's geometry: lines shown as rows. Soft wrap cuts a line longer
// than the available columns into rows at whitespace (the wrap map), folded
// regions hide whole lines, and the row layout combines both to convert
// between (line, column) positions and visible rows. The viewport turns rows
// into pixels: scroll offsets, which rows to build, keeping a row in view and
// resolving a pointer to a position.
//
// Metrics, widths, heights and scroll deltas that are NaN, infinite, zero or
// negative never give an index out of range nor a NaN or infinite offset.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vossmer-text-editor-core/buffer.hpp"

namespace vossmer::editor {

class EditorState;

// How wide texts are, for turning pixels into columns and back.
class MedidorTexto {
  public:
    virtual ~MedidorTexto() = default;
    virtual float ancho(std::string_view texto) const = 0;
    // The x of the boundary before character `columna`.
    virtual float x_de_columna(std::string_view texto, std::size_t columna) const = 0;
    // The column boundary nearest to `x`; not limited to the text's length.
    virtual std::size_t columna_en_x(std::string_view texto, float x) const = 0;
};

// A monospaced font: every character is `avance` pixels wide.
class Monoespaciada final : public MedidorTexto {
  public:
    explicit Monoespaciada(float avance) : avance(avance) {}
    // Characters × advance.
    float ancho(std::string_view texto) const override;
    // Column × advance; the text is not looked at.
    float x_de_columna(std::string_view texto, std::size_t columna) const override;
    // 0 for x ≤ 0 or NaN, else ⌊x / advance + 0.5⌋; 0 when the advance is not
    // a positive number.
    std::size_t columna_en_x(std::string_view texto, float x) const override;

    float avance;
};

// The text's measures in pixels as the geometry reads them. The defaults are
// the fallback used where rows are needed without a real font (visual-row
// moves, the caret's rescue from folds).
struct MetricasEditor {
    // Font size.
    float tamano = 12.0f;
    // Row height.
    float alto_linea = 16.8f;
    // Advance of every character.
    float avance = 7.2f;
    // Width of the line-number gutter; for the view, not read here.
    float ancho_margen = 42.0f;
    // Extra left inset of the text; for the view, not read here.
    float sangria_texto = 0.0f;
    bool operator==(const MetricasEditor&) const = default;
};

// Where soft wrap breaks a line of `columnas` columns (0 counts as 1): the
// start column of every row after the first. A row ends after the last
// whitespace that fits, else is cut hard inside a word; trailing CR and LF
// are not counted. Empty when the line fits.
std::vector<std::size_t> cortes_de_linea(std::string_view linea, std::size_t columnas);

// The wrap map of a whole text, shared read-only between the editor state and
// the row layouts built from it.
struct MapaAjuste {
    // Index in `cortes` of each line's first row, line count + 1 entries; the
    // last one is the number of rows.
    std::vector<std::uint32_t> inicio_linea;
    // Start column of every row; each line's first row starts at 0.
    std::vector<std::uint32_t> cortes;
    // Wrap width in columns the map was built for.
    std::size_t columnas = 0;
    // Line count the map was built for.
    std::size_t lineas = 0;

    // The map of `lineas` lines of `buffer` wrapped at `columnas`, scanning only
    // lines longer than that (by `line_lens`, characters without the final LF).
    // None when columns or lines are 0, or when no line wraps.
    static std::optional<MapaAjuste> construir(std::size_t columnas, std::size_t lineas,
                                               std::span<const std::size_t> line_lens, const Buffer& buffer);
    // The same for every line of the buffer, measuring the lines itself in
    // the one pass that reads them.
    static std::optional<MapaAjuste> construir(std::size_t columnas, const Buffer& buffer);
    std::size_t filas() const { return cortes.size(); }
    bool operator==(const MapaAjuste&) const = default;
};

// The wrap width in columns for a width in pixels: ⌊(width − 20) / advance⌋, at
// least 8; none when width − 20 ≤ 0 or the advance ≤ 0.01 (or either is NaN).
std::optional<std::size_t> ancho_ajuste_cols(float ancho_px, const MetricasEditor& metricas);

// A range of hidden lines, both inclusive.
struct LineasOcultas {
    std::size_t primera = 0;
    std::size_t ultima = 0;
    bool operator==(const LineasOcultas&) const = default;
};

// Where a row lies: its line, its first column and, unless it is the line's
// last row, the column where the next row of the line starts.
struct DireccionFila {
    std::size_t linea = 0;
    std::size_t inicio = 0;
    std::optional<std::size_t> fin;
    bool operator==(const DireccionFila&) const = default;
};

// The row layout of one moment, built on demand from the line count, the
// wrap map and the hidden ranges. "Rows" count every row of the wrapped text;
// "visible rows" leave the hidden ones out.
struct Disposicion {
    // Hidden line ranges: disjoint, not adjacent, ascending.
    std::vector<LineasOcultas> tramos;
    // Per range: rows hidden by the ranges before it.
    std::vector<std::size_t> ocultas_antes;
    // Per range: the row (hidden ones counted) of its first hidden line.
    std::vector<std::size_t> fila_inicio;
    // Per range: rows it hides.
    std::vector<std::size_t> filas_ocultas;
    // Per range: fila_inicio − ocultas_antes, the visible row where it sits.
    std::vector<std::size_t> fila_visible;
    // Line count, at least 1.
    std::size_t lineas = 1;
    // Present only when built for `lineas` lines.
    std::shared_ptr<const MapaAjuste> mapa_ajuste;
    // Row height in pixels, at least 0.1 (and at most kAltoFilaMaximo).
    float alto_fila = 16.8f;

    // No map and no ranges; a row height that is not a number counts as 0.1.
    static Disposicion de_lineas(std::size_t lineas, float alto_linea);
    // The layout with `mapa` when it was built for this line count, else
    // without a map.
    Disposicion con_ajuste(std::shared_ptr<const MapaAjuste> mapa) const;
    // The layout hiding `rangos`: ranges with a first line of 0, past the last
    // line or after their own last line are dropped, last lines are clamped to
    // the text, and overlapping or adjacent ranges merge.
    Disposicion con_pliegues(std::vector<LineasOcultas> rangos) const;
    // Recomputes the per-range row counts from the ranges and the map.
    void reindexar();

    // The visible row of a position (the line clamped to the text); a hidden
    // position maps to its range's header row.
    std::size_t fila_de_pos(std::size_t linea, std::size_t columna) const;
    std::size_t fila_de_linea(std::size_t linea) const { return fila_de_pos(linea, 0); }
    // The address of a visible row, clamped to the last one.
    DireccionFila linea_de_fila(std::size_t fila) const;
    // The address of a row counting hidden rows, clamped to the last one.
    static DireccionFila linea_de_fg(std::size_t lineas, const MapaAjuste* mapa, std::size_t fila);
    bool esta_oculta(std::size_t linea) const { return pliegue_que_oculta(linea).has_value(); }
    std::optional<LineasOcultas> pliegue_que_oculta(std::size_t linea) const;

    std::size_t filas_totales() const;
    std::size_t filas_ocultas_total() const;
    // Visible rows, at least 1.
    std::size_t filas() const;
    float alto_total() const;
    float y_de(std::size_t fila) const;
    // 0 for y ≤ 0 or NaN; else ⌊y / alto_fila + 0.0001⌋, at most the last row.
    std::size_t fila_en_y(float y) const;

    static constexpr float kAltoFilaMinimo = 0.1f;
    // An infinite row height would make every offset infinite.
    static constexpr float kAltoFilaMaximo = 1.0e6f;

  private:
    // The map when it fits `lineas` (a map set by hand may not).
    const MapaAjuste* mapa_usable() const;
    // Index of the last range whose first line is ≤ line, when it holds line.
    std::optional<std::size_t> rango_de(std::size_t linea) const;
};

// The text of a row: the line without trailing CR and LF, from the row's
// first column to its end (to the line's end for its last row), clamped.
std::string texto_de_fila(std::string_view linea, const DireccionFila& direccion);
// The byte offset of character `columna`; the text's length when it has fewer.
std::size_t byte_de_columna(std::string_view texto, std::size_t columna);

// A scroll offset: the first visible row, the pixels of it above the top
// edge, and the horizontal scroll.
struct Desplazamiento {
    std::size_t fila = 0;
    float dy = 0;
    float x = 0;

    // The same offset with the row inside the text and 0 ≤ dy; dy < the row
    // height except past the last row.
    Desplazamiento normalizar(const Disposicion& disposicion) const;
    // The top edge in document pixels.
    float y_documento(const Disposicion& disposicion) const;
    // The offset of a top edge at document `y`; NaN counts as 0, +∞ as the
    // last row's top.
    static Desplazamiento desde_y(float y, float x, const Disposicion& disposicion);
    bool operator==(const Desplazamiento&) const = default;
};

// The rows a view builds: [primera, fin), drawn from y (≤ 0).
struct RangoVisible {
    std::size_t primera = 0;
    std::size_t fin = 0;
    float y = 0;
    bool operator==(const RangoVisible&) const = default;
};

// The editor's view onto its rows (not the render plan's rectangle).
struct Viewport {
    Desplazamiento desplazamiento;
    // Rows of context kept between a revealed row and the edges.
    float margen_filas = 0;
    float ancho = 0;
    // 0 or less (or NaN) when no height is given: the view counts as 200 rows.
    float alto = 0;
    MetricasEditor metricas;

    // The text area starts this far right of and below the viewport's origin.
    static constexpr float kOrigenX = 10;
    static constexpr float kOrigenY = 7;

    // A viewport `n` rows high (at least 1) at offset 0.
    static Viewport por_lineas(std::size_t n, MetricasEditor metricas);
    std::size_t filas_completas(const Disposicion& disposicion) const;
    // Full rows plus 2.
    std::size_t filas_a_materializar(const Disposicion& disposicion) const;
    float max_y(const Disposicion& disposicion) const;
    // The offset scrolled by `delta` pixels, clamped to [0, max_y]; a delta
    // that is not finite leaves it as it was.
    Desplazamiento desplazar_y(const Disposicion& disposicion, float delta) const;
    RangoVisible rango_visible(const Disposicion& disposicion) const;
    // The smallest scroll that shows `fila` with `margen_filas` rows around it.
    Desplazamiento asegurar_fila_visible(const Disposicion& disposicion, std::size_t fila) const;
    // The (line, column) under viewport point (x, y): above the text the first
    // visible row, left of it the row's first column, past a wrapped row the
    // next row's first column. The column is not clamped to the line.
    Position pos_en(const Disposicion& disposicion, const EditorState& estado, const MedidorTexto& medidor,
                    float x, float y) const;

  private:
    float alto_efectivo(const Disposicion& disposicion) const;
};

}  // namespace vossmer::editor
