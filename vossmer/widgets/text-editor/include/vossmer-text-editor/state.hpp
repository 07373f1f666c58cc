#pragma once
// The whole state of one text editor as one value: the text, a primary cursor
// and any number of extra cursors, the options, the undo history, the input
// method's composition, guard lines, diagnostics, scroll and wrap state, click
// and drag state, the edit records owed to the incremental parser and the
// cache of highlighted spans. Views read it; handlers call its methods.
//
// Every caret is clamped into the text whenever it is used, so no operation
// fails. Carets are one when their character offsets are (after a lone CR,
// (line, length) and (line + 1, 0) are one place). Multi-cursor edits keep
// every caret on its own text: after one cursor's edit, the carets and anchors
// of the other cursors at or after the edit's end move by the edit's change in
// length. Such an edit is one undo step: undo and redo revert and perform all
// of its entries and put back every caret.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vossmer-clipboard/clipboard.hpp"
#include "vossmer-input/key_event.hpp"
#include "vossmer-text-editor-core/buffer.hpp"
#include "vossmer-text-editor-core/cursor.hpp"
#include "vossmer-text-editor-core/find.hpp"
#include "vossmer-text-editor-core/highlight.hpp"
#include "vossmer-text-editor-core/ops.hpp"
#include "vossmer-text-editor-core/plegado.hpp"
#include "vossmer-text-editor-core/treesitter.hpp"
#include "vossmer-text-editor-core/undo.hpp"
#include "vossmer-text-editor/diagnostics.hpp"
#include "vossmer-text-editor/geometria.hpp"

namespace vossmer::editor {

// Fixed at construction.
struct EditorOptions {
    // Line-comment marker of the comment toggle; static storage.
    std::string_view comment_prefix = "//";
    std::size_t indent_width = 2;
    // Lines moved by PageUp and PageDown.
    std::size_t page_lines = 12;
    // Tab inserts indent_width spaces instead of one TAB.
    bool soft_tabs = true;
    // One line only: Enter is not handled, line breaks entering the text
    // become spaces and nothing pairs.
    bool single_line = false;
    // An opening bracket or quote inserts its partner.
    bool auto_pair = true;

    bool operator==(const EditorOptions&) const = default;
};

// What a key or input-method event did.
enum class KeyOutcome : std::uint8_t {
    // The text changed and the version was raised.
    Edited = 0,
    // Consumed; carets, selection, cursors or composition may have changed.
    Handled = 1,
    // Not for the editor; the caller may use the event.
    Ignored = 2,
};

// The input method's composition, kept apart from the text until committed.
struct Preedit {
    // Never empty while stored.
    std::string text;
    // A byte range [start, end) inside `text` on character boundaries.
    std::optional<std::pair<std::size_t, std::size_t>> cursor;

    bool operator==(const Preedit&) const = default;
};

// One list of spans per highlighted line, shared read-only.
using SharedSpans = std::shared_ptr<const std::vector<LineSpans>>;

// The last highlight result and what it was computed for.
struct HighlightCache {
    SharedSpans spans;
    std::uint64_t version = 0;
    Language language;
};

// What the wrap map was built for.
struct ClaveAjuste {
    std::size_t columns = 0;
    std::uint64_t version = 0;
    std::size_t line_count = 0;
    bool operator==(const ClaveAjuste&) const = default;
};

// Which edge of its row a caret goes to.
enum class Borde : bool { inicio, fin };

// Which pointer drag is in progress.
enum class DragState : std::uint32_t { Idle = 0, Dragging = 1 };

// The parser's edit record of `delta`, already applied to `buffer`: rows and
// byte columns count LF characters only, as the parser does.
TSInputEdit compute_input_edit(const Buffer& buffer, const EditDelta& delta);
// The same for `removed` replaced by `inserted` at offset `at`.
TSInputEdit compute_input_edit(const Buffer& buffer, std::size_t at, std::string_view removed,
                               std::string_view inserted);

class EditorState {
  public:
    using Clock = std::chrono::steady_clock;

    // with_options with the defaults.
    EditorState() : EditorState(EditorOptions{}) {}
    explicit EditorState(EditorOptions options) : options(options) {}
    static EditorState with_options(EditorOptions options) { return EditorState(options); }

    // ---- text
    std::string text() const { return buffer.text(); }
    // Replaces the text: guard lines emptied, the caret at the end, undo and
    // redo cleared, the version raised, the Rust and Python parse trees
    // dropped. Extra cursors, folds, composition, pending parser edits, click,
    // drag, scroll and wrap state stay.
    void set_text(std::string_view text);
    bool is_empty() const { return buffer.is_empty(); }
    std::size_t line_count() const { return buffer.len_lines(); }
    // The line with its break; none past the last line.
    std::optional<std::string> linea_o_nada(std::size_t line) const;
    bool has_selection() const { return cursor.has_selection(); }
    // None without a selection or for an empty one.
    std::optional<std::string> selected_text() const;
    // The primary cursor followed by the extra cursors.
    std::vector<Cursor> all_cursors() const;

    // ---- guard lines and diagnostics
    // Sorted and deduplicated; cursors are not moved.
    void set_guard_lines(std::vector<std::size_t> lines);
    bool is_guard_line(std::size_t line) const;
    // Moves every cursor, the primary first, off guard lines: towards
    // `direction` first (0 counts as downwards), then the other way; a cursor
    // with no free line either way stays.
    void snap_off_guards(int direction);
    void snap_cursor_off_guard(Cursor& cursor, int direction) const;
    void set_diagnostics(std::vector<Diagnostic> list) { diagnostics = std::move(list); }

    // ---- edit bookkeeping, highlighting, find and replace
    // Records an edit someone else already applied: parser record, an undo
    // entry of its own, version raised.
    void registrar_edicion(const EditDelta& delta);
    // False for an empty needle or when nothing matches.
    bool reemplazar_siguiente(const FindQuery& query, std::string_view replacement);
    // The number of replacements; 0 for an empty needle or no match.
    std::size_t reemplazar_todo(const FindQuery& query, std::string_view replacement);
    // One span list per line; computed once per version and language and then
    // handed out shared. Empty for Text, which leaves the parser queue alone.
    // Otherwise the queued parser records are applied to every parse tree the
    // state holds before the highlight, so Rust and Python reparse only what
    // changed.
    SharedSpans highlighted_spans(Language language) const;

    // ---- keys and multi-cursor editing
    KeyOutcome apply_key_with_clipboard(const input::KeyEvent& key, clipboard::Clipboard& clipboard);
    // With a clipboard that holds nothing.
    KeyOutcome apply_key(const input::KeyEvent& key);
    // Anchor at (0, 0), caret at the end, extra cursors dropped.
    void select_all();
    // An extra cursor at the clamped position unless a caret is already at its
    // offset.
    void add_cursor_at(std::size_t line, std::size_t col);
    // Drops every extra cursor whose caret is at the offset of the primary's
    // or of an earlier kept one's.
    void dedupe_cursors();

    // An edit operation run at one cursor.
    using EditFn = std::optional<EditDelta> (*)(EditorState& state, Cursor& cursor, std::string_view text);
    // Runs `edit` at every cursor from the end of the text towards its start;
    // each edit is a parser record and an undo entry. With one cursor the entry
    // may merge (allowed by `coalesce`); with several the entries never merge
    // and form one step with every caret before and after it. True when any
    // cursor produced an edit. Cursors are deduplicated before and after.
    bool apply_edit_all(EditFn edit, std::string_view text = {}, Coalesce coalesce = Coalesce::no);
    // Inserts `text` at every cursor (replacing selections).
    bool apply_edit_all_co(std::string_view text, Coalesce coalesce);
    using MoveFn = void (*)(const EditorState& state, Cursor& cursor, Extend extend);
    // The move at the primary, then at each extra cursor; then deduplicated.
    void apply_move_all(MoveFn move, Extend extend);
    // `open` and `close` at the primary caret, the caret between them; one
    // undo entry, never merged.
    void insert_pair(char32_t open, char32_t close);

    // ---- pointer and input method
    // Click counting with the current time.
    void register_click(std::size_t line, std::size_t col);
    // A press at (line, col): within 450 ms (inclusive) of the previous one,
    // on its line and at most one column away, the count goes 1, 2, 3, 1…;
    // 1 places the caret, 2 selects the word, 3 the paragraph. Ends a drag.
    void register_click_at(std::size_t line, std::size_t col, Clock::time_point at);
    // The caret there (clamped, no selection), snapped off guard lines.
    void set_caret_at(std::size_t line, std::size_t col);
    // The anchor kept (set at the caret when there is none), the caret moved.
    void extend_selection_to(std::size_t line, std::size_t col);
    void select_word_at(std::size_t line, std::size_t col);
    void select_paragraph_at(std::size_t line, std::size_t col);
    // A line-based drag from the press (x, y) by (dx, dy) pixels; the text
    // starts 10 px right and 7 px below the origin. A metric that is zero,
    // negative or not finite resolves its coordinate to column 0 or top_row.
    void pointer_drag(MetricasEditor metrics, float press_x, float press_y, float dx, float dy);
    KeyOutcome apply_ime_event(const input::ImeEvent& event);

    // ---- folding and sticky lines (regions are found again from the text on
    // every call, so folds follow edits; a folded header that no longer heads
    // a region hides nothing)
    std::vector<plegado::Region> plegables() const;
    std::optional<plegado::Region> plegable_en_linea(std::size_t line) const;
    bool hay_plegable_en(std::size_t line) const;
    bool esta_plegado(std::size_t line) const;
    // Unfolds a folded header, or folds a line that heads a region and rescues
    // the caret; false (nothing changed) for any other line.
    bool alternar_pliegue(std::size_t line);
    // Folds every outermost region (nested ones are skipped), replacing the
    // folded list, and rescues the caret.
    void plegar_todo();
    // The hidden lines of every folded header that still heads a region.
    std::vector<LineasOcultas> tramos_plegados() const;
    // Unfolds every fold hiding `line`.
    void revelar(std::size_t line);
    void revelar_caret();
    // A primary caret on a hidden line goes to the start of the header of its
    // hidden range (then off guard lines); extra cursors stay.
    void rescatar_caret();
    // At most `count` headers of the blocks enclosing `line`, the innermost
    // ones, outermost first.
    std::vector<std::size_t> lineas_pegajosas(std::size_t line, std::size_t count) const;

    // ---- soft wrap and rows
    // Switching off drops the wrap map and its key.
    void set_ajuste(bool on);
    // Switches soft wrap; the new setting.
    bool alternar_ajuste();
    // With soft wrap on: no horizontal scroll, and the wrap map rebuilt for
    // `ancho_px` when its columns, the version or the line count changed. A
    // width or an advance too small to wrap keeps the current map.
    void preparar_ajuste(float ancho_px, const MetricasEditor& metricas);
    // The row layout now: the wrap map when built for this line count, the
    // folded ranges hidden.
    Disposicion disposicion(const MetricasEditor& metricas) const;
    // Moves every cursor by visual rows (up for negative); false, doing
    // nothing, while soft wrap is off or no wrap map exists.
    bool mover_renglones(long rows, Extend extend);
    // Moves every cursor to the start or end of its visual row, or does Home
    // or End where the row is the line's first or last; false as above.
    bool borde_de_renglon(Borde borde, Extend extend);

    // ---- viewport and scrolling
    // Scrolls by `delta_px` through the row layout; a delta that is not
    // finite leaves the scroll alone.
    void desplazar_px(const Viewport& viewport, float delta_px);
    // Scrolls the least that shows the primary caret's row.
    void asegurar_caret_visible(const Viewport& viewport);
    // Line-based: makes top_row show the caret line among `visible_lines`;
    // nothing for 0.
    void ensure_caret_visible(std::size_t visible_lines);
    // Line-based: top_row moved by `lines`, clamped to the text.
    void scroll_by(std::int32_t lines);
    // The viewport the state's own scroll describes.
    Viewport viewport(const MetricasEditor& metricas, float ancho, float alto) const;

    // ---- pointer in pixels (through wrap and folds)
    // click_en_at with the current time.
    void click_en(const Viewport& viewport, float x, float y);
    // A press at viewport point (x, y): click counting at the position there.
    void click_en_at(const Viewport& viewport, float x, float y, Clock::time_point at);
    // The position under (x, y), without preparing the wrap map.
    Position pos_en(const Viewport& viewport, float x, float y) const;
    // Extends the primary selection to the position under (x, y).
    void arrastrar_a(const Viewport& viewport, float x, float y);

    // ---- fields
    Cursor cursor;
    std::vector<Cursor> extra_cursors;
    Buffer buffer;
    EditorOptions options;
    UndoStack undo;
    std::vector<Diagnostic> diagnostics;
    std::vector<std::size_t> guard_lines;
    std::vector<std::size_t> plegados;
    std::optional<Preedit> preedit;
    std::uint64_t version = 0;
    mutable std::vector<TSInputEdit> pending_edits;
    mutable std::optional<HighlightCache> highlight_cache;
    // This document's Rust and Python parse trees; a copy of the state holds
    // copies of them.
    mutable DocumentTrees parse_trees;
    std::size_t top_row = 0;
    float scroll_dy = 0;
    float scroll_x = 0;
    bool ajuste = false;
    std::shared_ptr<const MapaAjuste> mapa_ajuste;
    std::optional<ClaveAjuste> clave_ajuste;
    std::optional<Clock::time_point> last_click_at;
    std::size_t last_click_line = 0;
    std::size_t last_click_col = 0;
    std::uint32_t click_count = 0;
    DragState drag_active = DragState::Idle;
    std::pair<float, float> drag_press{0, 0};
    std::pair<float, float> drag_offset{0, 0};
    bool reveal_caret = true;

  private:
    // A caret's and an anchor's character offsets (kNoAnchor for none).
    struct Offsets {
        std::size_t caret = 0;
        std::size_t anchor = 0;
    };
    static constexpr std::size_t kNoAnchor = static_cast<std::size_t>(-1);

    void queue_input_edit(const EditDelta& delta) {
        pending_edits.push_back(compute_input_edit(buffer, delta));
    }
    // The record of the edit that reverted `delta`.
    void queue_reverted_edit(const EditDelta& delta) {
        pending_edits.push_back(compute_input_edit(buffer, delta.pos, delta.inserted, delta.removed));
    }
    std::vector<Offsets> extra_offsets() const;
    // After an edit through the primary cursor: the extra carets and anchors
    // that were (at `before`) at or after the edit's end move by its change in
    // length.
    void shift_extras(const EditDelta& delta, const std::vector<Offsets>& before);
    // The same for `removed` replaced by `inserted` at offset `pos`; nothing
    // to count without extra cursors.
    void shift_extras(std::size_t pos, std::string_view removed, std::string_view inserted,
                      const std::vector<Offsets>& before);
    KeyOutcome apply_named_key(const input::KeyEvent& key, input::NamedKey named);
    KeyOutcome apply_command_char(const input::KeyEvent& key, clipboard::Clipboard& clipboard);
    KeyOutcome apply_typed_text(const input::KeyEvent& key);
    KeyOutcome apply_pairing(char32_t typed, std::string_view text);
    KeyOutcome paste(clipboard::Clipboard& clipboard);
    KeyOutcome cut(clipboard::Clipboard& clipboard);
    KeyOutcome undo_or_redo(bool redo);
    // The position under (x, y) with the wrap map prepared for the viewport.
    Position resolver_puntero(const Viewport& viewport, float x, float y);
};

}  // namespace vossmer::editor
