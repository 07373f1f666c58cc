// Presses, click counting, drags and the input method's composition.

#include "vossmer-text-editor/state.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "suite-base/saturate.hpp"
#include "suite-base/utf8.hpp"

namespace vossmer::editor {

namespace {

// Longest gap between presses that still counts them as one double or triple click.
constexpr auto kMultiClickInterval = std::chrono::milliseconds(450);
// The text area's left and top padding.
constexpr float kTextOriginX = 10;
constexpr float kTextOriginY = 7;

// Rejects zero, negative, infinite and NaN metrics, which would make the divisions below
// meaningless.
bool usable_metric(float value) {
    return std::isfinite(value) && value > 0;
}

// Pixels past the origin, 0 for anything before it or not a number.
float past_origin(float at, float origin) {
    const float past = at - origin;
    return past > 0 ? past : 0;
}

// Row under y in the text area, counted from top_row; an unusable line height gives top_row. With
// a line height of 16.8, y = 49 is 42 px past the origin, and floor(2.5) = 2 gives top_row + 2.
// The sum saturates at the largest size_t instead of wrapping.
std::size_t line_at(float y, float line_height, std::size_t top_row) {
    if (!usable_metric(line_height)) return top_row;
    const auto rows =
        suite::saturate_cast<std::size_t>(std::floor(past_origin(y, kTextOriginY) / line_height));
    return rows > static_cast<std::size_t>(-1) - top_row ? static_cast<std::size_t>(-1) : top_row + rows;
}

// Nearest column, halves upwards.
std::size_t col_at(float x, float advance) {
    if (!usable_metric(advance)) return 0;
    // With an advance of 7.2, x = 20.8 is 10.8 px past the origin, and 1.5 + 0.5 floors to column
    // 2.
    return suite::saturate_cast<std::size_t>(std::floor(past_origin(x, kTextOriginX) / advance + 0.5f));
}

// Whether a byte offset starts a character of `text` or is its end.
bool on_boundary(std::string_view text, std::size_t at) {
    return suite::is_utf8_boundary(text, at);
}

}  // namespace

void EditorState::register_click(std::size_t line, std::size_t col) {
    register_click_at(line, col, Clock::now());
}

void EditorState::register_click_at(std::size_t line, std::size_t col, Clock::time_point at) {
    // A press continues the previous one only within the interval, on the same line and at most
    // one column away. A clock that goes backwards counts as no time elapsed.
    const bool continues = [&] {
        if (!last_click_at) return false;
        const auto since = at < *last_click_at ? Clock::duration::zero() : at - *last_click_at;
        const std::size_t apart = col > last_click_col ? col - last_click_col : last_click_col - col;
        return since <= kMultiClickInterval && line == last_click_line && apart <= 1;
    }();
    // Counts cycle 1, 2, 3, 1: a fourth quick press gives 3 % 3 + 1 = 1 and places the caret
    // again.
    click_count = continues ? click_count % 3 + 1 : 1;
    last_click_at = at;
    last_click_line = line;
    last_click_col = col;
    // A press ends any drag, so the next pointer_drag starts over from its own press point.
    drag_active = DragState::Idle;
    reveal_caret = true;
    switch (click_count) {
        case 2:
            select_word_at(line, col);
            return;
        case 3:
            select_paragraph_at(line, col);
            return;
        default:
            set_caret_at(line, col);
            return;
    }
}

void EditorState::set_caret_at(std::size_t line, std::size_t col) {
    cursor.set_caret(buffer, line, col);
    snap_cursor_off_guard(cursor, 0);
}

void EditorState::extend_selection_to(std::size_t line, std::size_t col) {
    const std::size_t at_line = std::min(line, line_count() - 1);
    const std::size_t at_col = std::min(col, buffer.line_len_chars(at_line));
    // The anchor is set only on the first extension, so later calls keep the selection's original
    // start.
    if (!cursor.anchor) cursor.anchor = cursor.caret();
    cursor.line = at_line;
    cursor.col = at_col;
    cursor.preferred_col = at_col;
}

void EditorState::select_word_at(std::size_t line, std::size_t col) {
    cursor = Cursor::select_word(buffer, line, col);
}

void EditorState::select_paragraph_at(std::size_t line, std::size_t) {
    cursor.select_paragraph(buffer, line);
}

void EditorState::pointer_drag(MetricasEditor metrics, float press_x, float press_y, float dx, float dy) {
    const std::pair<float, float> press{press_x, press_y};
    // A drag that starts while idle, or from a different press point, first places the caret at
    // the press and restarts the offset.
    if (drag_active == DragState::Idle || press != drag_press) {
        set_caret_at(line_at(press_y, metrics.alto_linea, top_row), col_at(press_x, metrics.avance));
        drag_active = DragState::Dragging;
        drag_press = press;
        drag_offset = {0, 0};
    }
    // Deltas accumulate, so the selection end is the press point plus the total movement so far.
    drag_offset.first += dx;
    drag_offset.second += dy;
    extend_selection_to(line_at(press_y + drag_offset.second, metrics.alto_linea, top_row),
                        col_at(press_x + drag_offset.first, metrics.avance));
    reveal_caret = true;
}

KeyOutcome EditorState::apply_ime_event(const input::ImeEvent& event) {
    const auto drop_preedit = [&] {
        const bool had = preedit.has_value();
        preedit.reset();
        return had ? KeyOutcome::Handled : KeyOutcome::Ignored;
    };
    if (std::holds_alternative<input::ImeEnabled>(event)) return KeyOutcome::Ignored;
    if (std::holds_alternative<input::ImeDisabled>(event)) return drop_preedit();
    if (const auto* composing = std::get_if<input::ImePreedit>(&event)) {
        // An empty composition clears the stored one, just like disabling.
        if (composing->text.empty()) return drop_preedit();
        // The text is stored in well-formed form. The input method's cursor range is then dropped
        // if that changed the text, if the range is reversed, or if either end splits a UTF-8
        // character.
        Preedit stored{.text = well_formed_text(composing->text), .cursor = std::nullopt};
        // A range of the text as given; kept only when it still fits it.
        if (const auto& range = composing->cursor;
            range && stored.text == composing->text && range->first <= range->second &&
            on_boundary(stored.text, range->first) && on_boundary(stored.text, range->second))
            stored.cursor = range;
        preedit = std::move(stored);
        return KeyOutcome::Handled;
    }
    const auto& commit = std::get<input::ImeCommit>(event);
    // Any preedit is cleared before committing; an empty commit returns only whether one was
    // cleared.
    const KeyOutcome dropped = drop_preedit();
    if (commit.text.empty()) return dropped;
    const std::string text =
        options.single_line ? single_line_text(commit.text) : well_formed_text(commit.text);
    // The text is applied at every cursor with Coalesce::no; version rises only when the edit
    // succeeded.
    if (!apply_edit_all_co(text, Coalesce::no)) return KeyOutcome::Ignored;
    ++version;
    return KeyOutcome::Edited;
}

}  // namespace vossmer::editor
