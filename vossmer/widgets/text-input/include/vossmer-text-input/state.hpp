#pragma once
// The state of a text field: a thin layer over the multi-cursor editor that
// adds a masked (password) mode, pointer handling in field coordinates, the
// horizontal scroll, and a few shared cells that the field's painter fills in
// while painting and the next event reads. The application owns one per field
// in its model; the view reads it and reports events that come back to
// `handle`. The multi-line area (area.hpp) works on the same state.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-input/key_event.hpp>
#include <vossmer-text-editor/state.hpp>

#include "vossmer-text-input/events.hpp"
#include "vossmer-text-input/metrics.hpp"

namespace vossmer::text_input {

// The metrics record behind a one-byte spin lock, held only while the record
// is copied in or out.
class MetricasCell {
  public:
    Metricas load() const;
    // Stores a copy unless the stored record is equal; true when it wrote.
    bool store_if_changed(const Metricas& metricas);

  private:
    class Guard;
    mutable std::atomic_flag lock_;
    Metricas value_;
};

// A visual row of the multi-line area: characters [start, end) of logical
// line `line`.
struct VisualRow {
    std::size_t line = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const VisualRow&) const = default;
};

// The editor options of a field: comment prefix "//", indent 2, page 12 lines,
// soft tabs, auto-pairing, and one line unless `multiline`.
editor::EditorOptions field_options(bool multiline);

class TextInputState {
  public:
    using Clock = std::chrono::steady_clock;

    // An empty single-line field (the state's `new`).
    TextInputState();
    // A password field: shown as one bullet per character.
    static TextInputState make_masked();
    // Several lines: Enter breaks the line and brackets pair.
    static TextInputState make_multiline();

    // Copies deep-copy the editor and share the four cells.
    TextInputState(const TextInputState&) = default;
    TextInputState& operator=(const TextInputState&) = default;
    TextInputState(TextInputState&&) noexcept = default;
    TextInputState& operator=(TextInputState&&) noexcept = default;

    // ---- text
    std::string text() const { return editor.text(); }
    // Caret at the end, undo and redo cleared, edit version raised.
    void set_text(std::string_view text) { editor.set_text(text); }
    bool is_empty() const { return editor.is_empty(); }
    void select_all() { editor.select_all(); }
    void clear() { editor.set_text(""); }
    // One "•" per character when masked; else the text.
    std::string display_text() const;
    // What a long field shows and measures: at most kShownChars characters of
    // the display text around the caret (all of a shorter text, from column
    // 0), so a key costs the same whatever the text's length.
    static constexpr std::size_t kShownChars = 2048;
    struct Shown {
        // The column of the display text where `text` starts.
        std::size_t start = 0;
        std::string text;
    };
    Shown shown_text() const;
    // The text followed by `s`, as set_text.
    void push_str(std::string_view s);
    // The last character removed through set_text; none for an empty text.
    std::optional<char32_t> pop();
    // Replaces the primary selection (or inserts at the caret) with `s` as one
    // undo entry of its own; nothing for an empty `s`. Line breaks are kept.
    void insertar(std::string_view s);
    // Deletes the primary selection as one undo entry; false without one.
    bool borrar_seleccion();

    // ---- events; each is true when the event was used
    bool handle(TextInputEvent event, clipboard::Clipboard& clipboard);
    bool handle_at(TextInputEvent event, clipboard::Clipboard& clipboard, Clock::time_point now);
    // The editor's key table with an empty clipboard; false when Ignored.
    // A masked field refuses copy and cut.
    bool apply_key(const input::KeyEvent& key);
    bool apply_key_with_clipboard(const input::KeyEvent& key, clipboard::Clipboard& clipboard);
    bool apply_ime(const input::ImeEvent& event);
    // Click counting on line 0 at the column under the local x.
    void pointer_click(float x);
    void pointer_click_at(float x, Clock::time_point now);
    // Extends the selection on line 0 to the column under the local x.
    void pointer_drag(float x);

    // ---- measuring and scrolling of the single-line field
    // The column under the local x, scroll included, measured on the shown
    // text with the default metrics and 11 px of padding.
    std::size_t col_at_x(float x) const;
    // How far the display text is shifted left so that the caret stays
    // visible: 0 before the first paint and for a text that fits in the box
    // less 22 px; else the caret's x less that width plus 8, clamped to
    // [0, total − available].
    float scroll_x(std::string_view display) const;
    // The same for the shown part, the caret's column taken from its start.
    float scroll_x(const Shown& shown) const;
    // Stores the record unless an equal one is stored.
    void set_metricas(const Metricas& metricas) { this->metricas->store_if_changed(metricas); }
    void aplicar_metricas(const Metricas& metricas) { set_metricas(metricas); }
    // A copy of the stored record.
    Metricas leer_metricas() const { return metricas->load(); }

    // ---- the multi-line area (area.cpp)
    bool handle_area(TextAreaEvent event, clipboard::Clipboard& clipboard);
    bool handle_area_at(TextAreaEvent event, clipboard::Clipboard& clipboard, Clock::time_point now);
    // (line, column) under a point local to the area's box.
    std::pair<std::size_t, std::size_t> line_col_at(float x, float y) const;
    void set_caret_2d(float x, float y);
    void extend_sel_2d(float x, float y);
    void place_caret_2d(float x, float y);
    void place_caret_2d_at(float x, float y, Clock::time_point now);
    // One visual row up (−1) or down (+1), keeping the goal x across rows.
    void move_vertical_visual(int direction, editor::Extend extend);
    // To the start or the end of the caret's visual row.
    void move_horizontal_visual(bool to_end, editor::Extend extend);
    std::size_t vrow_del_caret() const;
    bool en_primer_renglon_visual() const;
    bool en_ultimo_renglon_visual() const;
    std::size_t renglones_visuales() const;
    std::size_t renglones_visuales_de(std::string_view text) const;
    // Characters per row: the row's length for a one-row text, else the
    // available width over the width of "0" (at least 1).
    std::size_t avance_en_renglon() const;
    // The width of "0" with the stored metrics.
    float ancho_caracter() const;
    // Stores w when positive, else 0.
    void fijar_ancho_caja(float w) { ancho_caja->store(w > 0.0f ? w : 0.0f, std::memory_order_relaxed); }
    // The wrap width: 0 before the first paint, else the box less the paddings.
    float ancho_disponible(const Metricas& metricas) const;
    std::vector<VisualRow> filas_visuales(const Metricas& metricas) const;

    // ---- activity, for the caret blink
    std::uint64_t actividad_ms() const { return actividad->load(std::memory_order_relaxed); }
    void marcar_actividad(std::uint64_t ms) { actividad->store(ms, std::memory_order_relaxed); }

    // ---- fields, in this order
    editor::EditorState editor;
    // The x kept across vertical moves of the area.
    std::optional<float> x_preferida;
    // The three shared cells below are part of the field's interface: the
    // painter of the latest view writes the box width while painting and the
    // next event reads it, and copies of the state share them. Nothing else
    // in the field feeds painted values back; sizes a view needs within a
    // frame come from the compositor's layout builders.
    // The box width as last painted; 1 or less before the first paint.
    std::shared_ptr<std::atomic<float>> ancho_caja;
    // The area's vertical scroll.
    std::shared_ptr<std::atomic<float>> scroll_y;
    std::shared_ptr<MetricasCell> metricas;
    // The time of the last activity in ms.
    std::shared_ptr<std::atomic<std::uint64_t>> actividad;
    // The pointer position a drag has reached; the field uses x only.
    std::pair<float, float> arrastre{0.0f, 0.0f};
    bool masked = false;
    bool arrastrando = false;

  private:
    explicit TextInputState(bool multiline);
    // scroll_x of `display` with the caret before its character `caret`.
    float scroll_for(std::string_view display, std::size_t caret) const;
};

// The target of a floating label: 1 when focused or not empty, else 0.
float float_target(bool focused, const TextInputState& state);

}  // namespace vossmer::text_input
