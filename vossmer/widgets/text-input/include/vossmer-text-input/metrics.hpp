#pragma once
// Measuring the text of a field with real shaped widths: the font metrics
// record, the field's own per-thread measuring typesetter, prefix widths that
// count a trailing space, and the search from a pointer x to a character
// column. Works with proportional fonts and any script the typesetter shapes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::text_input {

// The font and the paddings a field lays its text out with.
struct Metricas {
    // Absent: the default sans family.
    std::optional<std::string> familia;
    float tamano = 13.0f;
    // Row height of the multi-line area.
    float alto_linea = 19.0f;
    float pad_izq = 8.0f;
    float pad_der = 6.0f;
    float pad_sup = 5.0f;

    // "Liberation Mono" at `size`, line height 1.4 × size rounded half away
    // from zero, default paddings.
    static Metricas mono(float size);
    // Size and line height (rounded) scaled by `zoom` clamped to [0.5, 3]
    // (a NaN zoom stays NaN); family and paddings kept.
    static Metricas con_zoom(const Metricas& metricas, float zoom);

    // Floats compare as floats (NaN differs from itself).
    bool operator==(const Metricas&) const = default;
};

// A typesetter of this thread, created on first use and kept for the life of
// the thread; apart from the one vossmer-text measures with. Not re-entrant.
text::Typesetter& measure_ts();

// Two measurements, each under the several names the field's callers know
// it by (the names are part of the widget's interface):
//
// | measurement         | typesetter, metrics    | name           |
// |---------------------|------------------------|----------------|
// | one line of text    | `ts`, `metricas`       | medir_con      |
// |                     | measure_ts, `metricas` | medir_crudo    |
// |                     | `ts`, default          | ancho_con_ts   |
// | first n characters  | `ts`, `metricas`       | measure_prefix |
// |                     | measure_ts, `metricas` | prefix_width_m |
// |                     | measure_ts, default    | prefix_width   |
//
// The default metrics are size 13 in the default family.

// Width of `text` on one line by `ts` at the metrics' size and family (line
// height 1.2, weight 400, no width limit); trailing white space is not
// counted. 0 for an empty text.
float medir_con(text::Typesetter& ts, std::string_view text, const Metricas& metricas);
// medir_con by the measuring typesetter.
float medir_crudo(std::string_view text, const Metricas& metricas);
// medir_con with the default metrics.
float ancho_con_ts(text::Typesetter& ts, std::string_view text);

// Byte offset of each character start of well-formed UTF-8 text, followed by
// the text's size (so entry n is where the first n characters end).
std::vector<std::size_t> char_boundaries(std::string_view text);

// Width of the first `n` characters by `ts` (all when n exceeds the count); a
// prefix ending in white space is measured with "0" appended, minus the width
// of "0", so a caret after a typed space stands where the space ends.
float measure_prefix(text::Typesetter& ts, std::string_view text, std::size_t n, const Metricas& metricas);
// measure_prefix by the measuring typesetter.
float prefix_width_m(std::string_view text, std::size_t n, const Metricas& metricas);
// prefix_width_m with the default metrics.
float prefix_width(std::string_view text, std::size_t n);

// The character boundary nearest to x − pad: 0 for an empty text or a point
// at or left of the padding (NaN included), the character count past the end;
// a point exactly on a character's midpoint lands after it.
std::size_t col_from_x_pad_m(std::string_view text, float x, float pad, const Metricas& metricas);

}  // namespace vossmer::text_input
