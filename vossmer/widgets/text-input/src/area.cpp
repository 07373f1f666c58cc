/*
 * Lays the multi-line area's text out in visual rows and moves the caret over them. visual_layout
 * splits the text at newlines and, when a width is known, breaks each line that is too wide into
 * rows, preferring to break after a space; each row is a (line, start, end) range of characters.
 * The TextInputState methods rebuild these rows from the current text and metrics on every call,
 * with nothing cached. They use them to turn pointer points into (line, column) and to move by
 * visual row. x_preferida holds the goal x across a run of vertical moves; every other movement or
 * edit clears it. handle_area_at routes the area's events to these operations or to the state's
 * own key and IME handlers.
 */
#include "vossmer-text-input/area.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include <suite-base/saturate.hpp>

namespace vossmer::text_input {

namespace {

// Always returns at least one line, and a trailing newline gives an empty last line, so "a\nb\n"
// yields "a", "b" and "". The views point into `text`, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos) break;
        lines.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

// One line with its character boundaries, measured by segments.
class LineSegments {
  public:
    // Keeps a view of the line and a reference to the metrics, so both must outlive it; ends_ has
    // count() + 1 entries, the last being the line's byte length.
    LineSegments(std::string_view line, const Metricas& metricas)
        : line_(line), ends_(char_boundaries(line)), metricas_(metricas) {}

    std::size_t count() const { return ends_.size() - 1; }
    // Clamps both ends into [0, count()] and never lets end fall before start, so out-of-range
    // columns give a shorter or empty slice instead of a bad index.
    std::string_view chars(std::size_t start, std::size_t end) const {
        start = std::min(start, count());
        end = std::clamp(end, start, count());
        return line_.substr(ends_[start], ends_[end] - ends_[start]);
    }
    float width(std::size_t start, std::size_t end) const {
        if (start >= end) return 0.0f;
        return medir_crudo(chars(start, end), metricas_);
    }
    // Looks only at the first byte of character k, so k must be below count().
    bool is_space(std::size_t k) const { return line_[ends_[k]] == ' '; }

  private:
    std::string_view line_;
    std::vector<std::size_t> ends_;
    const Metricas& metricas_;
};

// The end of the row that starts at `start` of a line too wide for `w`.
std::size_t row_end(const LineSegments& seg, std::size_t start, float w) {
    // Example with every character 1 unit wide, w = 4 and the line "ab cd ef" from 0: the gallop
    // fits ends 1, 2 and 4, fails at 8 and sets upper to 7. The bisection narrows [4, 7] to 4, and
    // the scan back from column 3 finds the space at 2, so the row is [0, 3), "ab ".
    const std::size_t n = seg.count();
    // Gallop: ends start + 1, + 2, + 4, … until one does not fit or n is reached.
    std::size_t best = start;
    std::size_t upper = n;
    for (std::size_t step = 1;; step *= 2) {
        const std::size_t end = std::min(start + step, n);
        // Written as a negation so that a NaN width counts as not fitting.
        if (!(seg.width(start, end) <= w)) {
            upper = end - 1;
            break;
        }
        best = end;
        if (end == n) break;
    }
    // Bisect for the largest end that fits, midpoint rounded up.
    std::size_t lo = best, hi = std::max(upper, best);
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (seg.width(start, mid) <= w)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Every row gets at least one character, even one wider than w, so the caller's loop always
    // advances.
    const std::size_t r = std::max(lo, start + 1);
    // A row that reaches the line's end needs no word break.
    if (r >= n) return n;
    // Breaks just after the last space in the row, searching back to start itself. With no space,
    // the row is cut mid-word at r.
    for (std::size_t k = r; k-- > start;)
        if (seg.is_space(k)) return k + 1;
    return r;
}

}  // namespace

std::vector<VisualRow> visual_layout(std::string_view text, float available, const Metricas& metricas) {
    std::vector<VisualRow> rows;
    const std::vector<std::string_view> lines = split_lines(text);
    // A width of 1 or less turns wrapping off and leaves one row per line; ancho_disponible
    // returns 0 when the box width is not yet known.
    const bool wraps = available > 1.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineSegments seg(lines[i], metricas);
        const std::size_t n = seg.count();
        // Empty lines and lines that fit keep one row, {line, 0, n}, so every line has at least
        // one row and the result is never empty.
        if (!wraps || n == 0 || seg.width(0, n) <= available) {
            rows.push_back({i, 0, n});
            continue;
        }
        for (std::size_t start = 0; start < n;) {
            const std::size_t end = row_end(seg, start, available);
            rows.push_back({i, start, end});
            start = end;
        }
    }
    return rows;
}

// A column on a row boundary belongs to the row it starts, because the first pass needs col < end.
// Only a caret at a line's end, including on an empty line, is left for the second pass, which
// takes the last such row. Returns 0 when no row holds the position.
std::size_t caret_vrow(std::span<const VisualRow> rows, std::size_t line, std::size_t col) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].line == line && rows[i].start <= col && col < rows[i].end) return i;
    for (std::size_t i = rows.size(); i-- > 0;)
        if (rows[i].line == line && rows[i].start <= col && col == rows[i].end) return i;
    return 0;
}

float seg_width(std::string_view line_text, std::size_t start, std::size_t end, const Metricas& metricas) {
    return LineSegments(line_text, metricas).width(start, end);
}

// Splits the whole text on each call; n past the last line gives an empty view.
std::string_view nth_line(std::string_view text, std::size_t n) {
    const std::vector<std::string_view> lines = split_lines(text);
    return n < lines.size() ? lines[n] : std::string_view{};
}

// ---- the state's area operations

namespace {

// The caret's (line, column), clamped into the text.
editor::Position caret_of(const editor::EditorState& editor) {
    // The round trip through a byte offset pulls a caret that lies past its line or past the text
    // back inside it.
    return editor.buffer.offset_to_pos(editor.buffer.pos_to_offset(editor.cursor.caret()));
}

void move_caret(editor::EditorState& editor, std::size_t line, std::size_t col, editor::Extend extend) {
    if (extend == editor::Extend::yes)
        editor.extend_selection_to(line, col);
    else
        editor.set_caret_at(line, col);
}

}  // namespace

// Reads the shared box width; until it is above 1, or while it is NaN, the result is 0, which
// turns wrapping off. Example: a 300-wide box with paddings 10 and 10 gives 280.
float TextInputState::ancho_disponible(const Metricas& m) const {
    const float w = ancho_caja->load(std::memory_order_relaxed);
    if (!(w > 1.0f)) return 0.0f;
    return std::fmax(w - m.pad_izq - m.pad_der, 0.0f);
}

std::vector<VisualRow> TextInputState::filas_visuales(const Metricas& m) const {
    return visual_layout(editor.text(), ancho_disponible(m), m);
}

// The visual row is y plus the vertical scroll minus the top padding, divided by the line height
// and clamped to the last row; the column is found from x within that row's characters. Example:
// line height 18, top padding 4, scroll 30 and y 10 give 36, so row 2.
std::pair<std::size_t, std::size_t> TextInputState::line_col_at(float x, float y) const {
    const Metricas m = leer_metricas();
    const std::string text = editor.text();
    const std::vector<VisualRow> rows = visual_layout(text, ancho_disponible(m), m);
    std::size_t index = 0;
    // A zero or negative line height leaves every point on the first row instead of dividing by
    // it.
    if (m.alto_linea > 0.0f) {
        const float top = std::fmax(y + scroll_y->load(std::memory_order_relaxed) - m.pad_sup, 0.0f);
        index = suite::saturate_cast<std::size_t>(std::floor(top / m.alto_linea));
    }
    // rows is never empty, so rows.size() - 1 is a valid index.
    const VisualRow& row = rows[std::min(index, rows.size() - 1)];
    const LineSegments seg(nth_line(text, row.line), m);
    const std::size_t col = col_from_x_pad_m(seg.chars(row.start, row.end), x, m.pad_izq, m);
    // The column is counted from the row's start; the clamp keeps it on this row.
    return {row.line, std::min(row.end, row.start + col)};
}

void TextInputState::set_caret_2d(float x, float y) {
    // A pointer placement ends any run of vertical moves, so the remembered x is dropped here and
    // in the two methods below.
    x_preferida.reset();
    const auto [line, col] = line_col_at(x, y);
    editor.set_caret_at(line, col);
}

void TextInputState::extend_sel_2d(float x, float y) {
    x_preferida.reset();
    const auto [line, col] = line_col_at(x, y);
    editor.extend_selection_to(line, col);
}

void TextInputState::place_caret_2d(float x, float y) {
    place_caret_2d_at(x, y, Clock::now());
}

void TextInputState::place_caret_2d_at(float x, float y, Clock::time_point now) {
    x_preferida.reset();
    const auto [line, col] = line_col_at(x, y);
    // Unlike set_caret_2d, this goes through the editor's click registration with the press time.
    editor.register_click_at(line, col, now);
}

// Moves the caret one visual row up (direction < 0) or down, aiming at the x the caret had when
// the run of vertical moves began. Example: from column 10 of a long row (goal 60 px) into a
// 3-character row, the caret stops at 3. A further move down into a long row returns it to about
// 60 px.
void TextInputState::move_vertical_visual(int direction, editor::Extend extend) {
    const Metricas m = leer_metricas();
    const std::string text = editor.text();
    const std::vector<VisualRow> rows = visual_layout(text, ancho_disponible(m), m);
    const editor::Position caret = caret_of(editor);
    const std::size_t i = caret_vrow(rows, caret.line, caret.col);
    const float goal =
        x_preferida ? *x_preferida : seg_width(nth_line(text, caret.line), rows[i].start, caret.col, m);
    const bool up = direction < 0;
    // Going up from the first row goes to the text's start, and going down from the last row goes
    // to its end; both drop the goal.
    if ((up && i == 0) || (!up && i + 1 >= rows.size())) {
        const VisualRow& last = rows.back();
        if (up)
            move_caret(editor, 0, 0, extend);
        else
            move_caret(editor, last.line, last.end, extend);
        x_preferida.reset();
        return;
    }
    const VisualRow& row = rows[up ? i - 1 : i + 1];
    const LineSegments seg(nth_line(text, row.line), m);
    // goal is measured from the row's start, so pad_izq is added back for col_from_x_pad_m, which
    // subtracts it.
    const std::size_t col = col_from_x_pad_m(seg.chars(row.start, row.end), m.pad_izq + goal, m.pad_izq, m);
    move_caret(editor, row.line, std::min(row.start + col, row.end), extend);
    x_preferida = goal;
}

// Home goes to the start of the caret's visual row. End goes to the row's end, except on a wrapped
// row that ends in a space, where it stops before that space: that row's end is the next row's
// start, and caret_vrow would put the caret on the next row.
void TextInputState::move_horizontal_visual(bool to_end, editor::Extend extend) {
    const Metricas m = leer_metricas();
    const std::string text = editor.text();
    const std::vector<VisualRow> rows = visual_layout(text, ancho_disponible(m), m);
    const editor::Position caret = caret_of(editor);
    const std::size_t i = caret_vrow(rows, caret.line, caret.col);
    const VisualRow& row = rows[i];
    std::size_t col = row.start;
    if (to_end) {
        const bool last_of_line = i + 1 >= rows.size() || rows[i + 1].line != row.line;
        const LineSegments seg(nth_line(text, row.line), m);
        const bool ends_in_space = row.end > row.start && seg.is_space(row.end - 1);
        col = !last_of_line && ends_in_space ? row.end - 1 : row.end;
    }
    move_caret(editor, row.line, col, extend);
    x_preferida.reset();
}

// Rebuilds the rows on each call, as do the row queries below.
std::size_t TextInputState::vrow_del_caret() const {
    const Metricas m = leer_metricas();
    const std::vector<VisualRow> rows = filas_visuales(m);
    const editor::Position caret = caret_of(editor);
    return caret_vrow(rows, caret.line, caret.col);
}

bool TextInputState::en_primer_renglon_visual() const {
    return vrow_del_caret() == 0;
}

bool TextInputState::en_ultimo_renglon_visual() const {
    return vrow_del_caret() + 1 == renglones_visuales();
}

std::size_t TextInputState::renglones_visuales() const {
    return filas_visuales(leer_metricas()).size();
}

// Counts the rows that another text would take at the current width and metrics, without touching
// the state.
std::size_t TextInputState::renglones_visuales_de(std::string_view text) const {
    const Metricas m = leer_metricas();
    return visual_layout(text, ancho_disponible(m), m).size();
}

// For a single row, its length in characters; otherwise how many '0' glyphs fit in the available
// width, at least 1. The glyph width is floored at 1 so it is never divided by zero. Example: 280
// available and a '0' 7.8 wide give 35.
std::size_t TextInputState::avance_en_renglon() const {
    const Metricas m = leer_metricas();
    const std::vector<VisualRow> rows = filas_visuales(m);
    if (rows.size() == 1) return rows[0].end - rows[0].start;
    const float per_row = std::floor(ancho_disponible(m) / std::fmax(medir_crudo("0", m), 1.0f));
    return std::max<std::size_t>(suite::saturate_cast<std::size_t>(per_row), 1);
}

float TextInputState::ancho_caracter() const {
    return medir_crudo("0", leer_metricas());
}

bool TextInputState::handle_area(TextAreaEvent event, clipboard::Clipboard& clipboard) {
    return handle_area_at(std::move(event), clipboard, Clock::now());
}

// Keys and IME events return what their handlers return; presses and drags return true, and
// PointerUp and any other event kind return false.
bool TextInputState::handle_area_at(TextAreaEvent event, clipboard::Clipboard& clipboard,
                                    Clock::time_point now) {
    return std::visit(
        [&](auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, input::KeyEvent>) {
                const std::optional<input::NamedKey> named = e.key.named();
                const editor::Extend extend{e.shift};
                // Only unmodified presses of the arrows, Home and End take the visual path, with
                // Shift extending the selection. Released keys, Ctrl or Alt combinations and all
                // other keys go to the editing path.
                if (named && !e.ctrl && !e.alt && !e.released) {
                    if (*named == input::NamedKey::ArrowUp || *named == input::NamedKey::ArrowDown) {
                        move_vertical_visual(*named == input::NamedKey::ArrowUp ? -1 : 1, extend);
                        return true;
                    }
                    if (*named == input::NamedKey::Home || *named == input::NamedKey::End) {
                        move_horizontal_visual(*named == input::NamedKey::End, extend);
                        return true;
                    }
                }
                x_preferida.reset();
                return apply_key_with_clipboard(e, clipboard);
            } else if constexpr (std::is_same_v<E, input::ImeEvent>) {
                x_preferida.reset();
                return apply_ime(e);
            } else if constexpr (std::is_same_v<E, AreaPointerDown>) {
                // A press does not start a drag; it records its point and places the caret through
                // click registration.
                arrastrando = false;
                arrastre = {e.x, e.y};
                place_caret_2d_at(e.x, e.y, now);
                return true;
            } else if constexpr (std::is_same_v<E, AreaPointerDrag>) {
                // On the first drag event, the caret is set at that event's own point, which
                // anchors the selection, and the tracked point restarts there.
                if (!arrastrando) {
                    set_caret_2d(e.x, e.y);
                    arrastre = {e.x, e.y};
                    arrastrando = true;
                }
                // The tracked point adds each event's dx and dy, and the selection is extended to
                // it.
                arrastre = {arrastre.first + e.dx, arrastre.second + e.dy};
                extend_sel_2d(arrastre.first, arrastre.second);
                return true;
            } else if constexpr (std::is_same_v<E, PointerUp>) {
                arrastrando = false;
                return false;
            } else {
                return false;
            }
        },
        event);
}

}  // namespace vossmer::text_input
