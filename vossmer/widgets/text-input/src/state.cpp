/*
 * Holds the state of a text field or area around an editor::EditorState, turning key, IME and
 * pointer events into editor calls and deriving what the field shows. Keys are filtered first: in
 * a masked field, copy and cut never reach the editor, and masked text is shown as one mask glyph
 * per character. A single-line field shows a window of at most kShownChars characters around the
 * caret, and pointer x positions map to columns through that window plus a horizontal scroll. The
 * scroll depends on a box width kept in a shared atomic cell, so it stays 0 until a width above 1
 * has been stored there.
 */
#include "vossmer-text-input/state.hpp"

#include <cmath>
#include <type_traits>

#include <suite-base/utf8.hpp>
#include <vossmer-text-editor-core/ops.hpp>

namespace vossmer::text_input {

namespace {

// Copy (c) and cut (x) with the command modifier, as the editor's key table
// reads them.
bool copies_or_cuts(const input::KeyEvent& key) {
    // Release events and keys without Ctrl or Meta never count, and the size check is on bytes, so
    // only a one-byte character can match.
    if (key.released || !(key.ctrl || key.meta)) return false;
    const std::string* text = key.key.character();
    if (text == nullptr || text->size() != 1) return false;
    const char c = (*text)[0];
    return c == 'c' || c == 'C' || c == 'x' || c == 'X';
}

// The masked text on the clipboard would give the password away.
bool refused(const TextInputState& state, const input::KeyEvent& key) {
    // A refused key is reported as not handled and never reaches the editor, so no copy or cut
    // happens on masked text.
    return state.masked && copies_or_cuts(key);
}

}  // namespace

// Spin lock held for the scope of a Guard: the constructor loops on test_and_set until it wins the
// flag, and the destructor clears it, so load and store_if_changed never interleave; copying is
// deleted so the flag is cleared once per acquisition.
class MetricasCell::Guard {
  public:
    explicit Guard(std::atomic_flag& flag) : flag_(flag) {
        while (flag_.test_and_set(std::memory_order_acquire))
            pause();
    }
    ~Guard() { flag_.clear(std::memory_order_release); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    // The processor's spin-wait hint.
    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    std::atomic_flag& flag_;
};

Metricas MetricasCell::load() const {
    Guard guard(lock_);
    return value_;
}

// Returns false and leaves the value alone when the new metrics compare equal, so the caller
// learns whether anything changed.
bool MetricasCell::store_if_changed(const Metricas& metricas) {
    Guard guard(lock_);
    if (value_ == metricas) return false;
    value_ = metricas;
    return true;
}

// A multi-line field gets single_line false; every other option is the same for both kinds.
editor::EditorOptions field_options(bool multiline) {
    return editor::EditorOptions{
        .comment_prefix = "//",
        .indent_width = 2,
        .page_lines = 12,
        .soft_tabs = true,
        .single_line = !multiline,
        .auto_pair = true,
    };
}

TextInputState::TextInputState() : TextInputState(false) {}

// The four cells are shared pointers, so a copy of the state shares box width, vertical scroll,
// metrics and activity with the original and with anything else holding those pointers.
TextInputState::TextInputState(bool multiline)
    : editor(editor::EditorState::with_options(field_options(multiline))),
      ancho_caja(std::make_shared<std::atomic<float>>(0.0f)),
      scroll_y(std::make_shared<std::atomic<float>>(0.0f)),
      metricas(std::make_shared<MetricasCell>()),
      actividad(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

TextInputState TextInputState::make_masked() {
    TextInputState state;
    state.masked = true;
    return state;
}

TextInputState TextInputState::make_multiline() {
    return TextInputState(true);
}

std::string TextInputState::display_text() const {
    std::string text = editor.text();
    if (!masked) return text;
    // The mask has one glyph per code point, not per byte; the reserve allows three bytes per
    // glyph.
    const std::size_t count = suite::utf8_char_count(text);
    std::string bullets;
    bullets.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i)
        bullets += "\u2022";
    return bullets;
}

// Appends by replacing the whole text through set_text rather than through an edit delta as
// insertar does.
void TextInputState::push_str(std::string_view s) {
    std::string text = editor.text();
    text += s;
    editor.set_text(text);
}

std::optional<char32_t> TextInputState::pop() {
    const std::string text = editor.text();
    if (text.empty()) return std::nullopt;
    // Steps back from the last byte to the start of its UTF-8 sequence so a multi-byte character
    // is removed whole; for a text ending in a two-byte character, start is the size minus 2.
    const std::size_t start = suite::utf8_char_start(text, text.size() - 1);
    const char32_t last = suite::decode_utf8_at(text, start).cp;
    editor.set_text(std::string_view(text).substr(0, start));
    return last;
}

void TextInputState::insertar(std::string_view s) {
    // An empty insert records no edit.
    if (s.empty()) return;
    const editor::EditDelta delta = editor::replace_selection(editor.buffer, editor.cursor, s);
    editor.registrar_edicion(delta);
}

bool TextInputState::borrar_seleccion() {
    const editor::OffsetRange range = editor.cursor.selection_range(editor.buffer);
    // With no selection, nothing is recorded and false is returned.
    if (range.start == range.end) return false;
    const editor::EditDelta delta = editor::replace_selection(editor.buffer, editor.cursor, "");
    editor.registrar_edicion(delta);
    return true;
}

bool TextInputState::handle(TextInputEvent event, clipboard::Clipboard& clipboard) {
    return handle_at(std::move(event), clipboard, Clock::now());
}

// Returns true when the event was taken by the field; a pointer release and any other event kind
// return false.
bool TextInputState::handle_at(TextInputEvent event, clipboard::Clipboard& clipboard, Clock::time_point now) {
    return std::visit(
        [&](auto& e) -> bool {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, input::KeyEvent>) {
                return apply_key_with_clipboard(e, clipboard);
            } else if constexpr (std::is_same_v<E, input::ImeEvent>) {
                return apply_ime(e);
            } else if constexpr (std::is_same_v<E, PointerDown>) {
                // A press ends any drag in progress and remembers x as the point that later drag
                // deltas are added to.
                arrastrando = false;
                arrastre.first = e.x;
                editor.register_click_at(0, col_at_x(e.x), now);
                return true;
            } else if constexpr (std::is_same_v<E, PointerDrag>) {
                // On the first drag after a press, the caret is placed at the drag's own x and the
                // selection starts there.
                if (!arrastrando) {
                    editor.set_caret_at(0, col_at_x(e.x));
                    arrastre.first = e.x;
                    arrastrando = true;
                }
                // Later drags add only dx to the remembered x: after a press at 50, drags with dx
                // 10 and then 5 extend the selection to the columns under 60 and then 65.
                const float reached = arrastre.first + e.dx;
                arrastre.first = reached;
                editor.extend_selection_to(0, col_at_x(reached));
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

bool TextInputState::apply_key(const input::KeyEvent& key) {
    if (refused(*this, key)) return false;
    return editor.apply_key(key) != editor::KeyOutcome::Ignored;
}

bool TextInputState::apply_key_with_clipboard(const input::KeyEvent& key, clipboard::Clipboard& clipboard) {
    if (refused(*this, key)) return false;
    return editor.apply_key_with_clipboard(key, clipboard) != editor::KeyOutcome::Ignored;
}

bool TextInputState::apply_ime(const input::ImeEvent& event) {
    return editor.apply_ime_event(event) != editor::KeyOutcome::Ignored;
}

void TextInputState::pointer_click(float x) {
    pointer_click_at(x, Clock::now());
}

void TextInputState::pointer_click_at(float x, Clock::time_point now) {
    editor.register_click_at(0, col_at_x(x), now);
}

void TextInputState::pointer_drag(float x) {
    editor.extend_selection_to(0, col_at_x(x));
}

TextInputState::Shown TextInputState::shown_text() const {
    const editor::Buffer& buffer = editor.buffer;
    const std::size_t count = buffer.len_chars();
    if (count <= kShownChars) return {0, display_text()};
    // The window is centred on the caret, then pulled back so it never runs past the end; were the
    // window 40 characters in a 100-character text, a caret at 60 gives start 40, one at 95 gives
    // min(75, 60) = 60, and one at 5 gives 0.
    const std::size_t caret = buffer.pos_to_offset(editor.cursor.caret());
    const std::size_t start =
        std::min(caret > kShownChars / 2 ? caret - kShownChars / 2 : 0, count - kShownChars);
    // A masked window is always a full window of mask glyphs, since this branch runs only when the
    // text is longer than the window.
    if (!masked) return {start, buffer.slice(start, start + kShownChars)};
    std::string bullets;
    bullets.reserve(kShownChars * 3);
    for (std::size_t i = 0; i < kShownChars; ++i)
        bullets += "\u2022";
    return {start, std::move(bullets)};
}

std::size_t TextInputState::col_at_x(float x) const {
    const Shown shown = shown_text();
    // Adds the scroll to x before measuring in the shown slice, then shifts the column back by the
    // window start.
    return shown.start + col_from_x_pad_m(shown.text, x + scroll_x(shown), 11.0f, Metricas{});
}

float TextInputState::scroll_x(const Shown& shown) const {
    // The caret column is made relative to the window start, clamped at 0 when the caret lies
    // before it.
    return scroll_for(shown.text, editor.cursor.col > shown.start ? editor.cursor.col - shown.start : 0);
}

float TextInputState::scroll_x(std::string_view display) const {
    return scroll_for(display, editor.cursor.col);
}

float TextInputState::scroll_for(std::string_view display, std::size_t caret) const {
    const float w = ancho_caja->load(std::memory_order_relaxed);
    // Until a box width above 1 has been stored, NaN included, there is no scroll.
    if (!(w > 1.0f)) return 0.0f;
    const Metricas defaults;
    const float avail = w - 22.0f;
    const float total = medir_crudo(display, defaults);
    // There is also no scroll when the text fits or the usable width is at most 1.
    if (avail <= 1.0f || total <= avail) return 0.0f;
    const float caret_x = prefix_width_m(display, std::min(caret, suite::utf8_char_count(display)), defaults);
    // Places the caret 8 px inside the right edge, clamped to 0 and to total minus avail: with w
    // 222, avail 200 and total 500, a caret at 300 gives 108, one at 50 gives 0, and one at 500
    // gives 308, clamped to 300.
    const float scroll = caret_x - avail + 8.0f;
    const float most = total - avail;
    return scroll < 0.0f ? 0.0f : scroll > most ? most : scroll;
}

float float_target(bool focused, const TextInputState& state) {
    // 1 when focused or holding text, else 0.
    return focused || !state.is_empty() ? 1.0f : 0.0f;
}

}  // namespace vossmer::text_input
