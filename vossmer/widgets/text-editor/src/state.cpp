/*
 * Implements EditorState's text-level operations: replacing the whole text, reading selections,
 * guard lines that cursors are pushed off, find-and-replace, highlighting, and moving extra
 * cursors after an edit. It also converts edits into tree-sitter TSInputEdit records. A recorded
 * edit goes through registrar_edicion, which queues it for the parse trees, pushes it to undo and
 * bumps version. highlighted_spans later feeds the queued edits to the trees and caches its result
 * per version and language. Replacements snapshot the extra cursors' character offsets before
 * editing so that shift_extras can move them afterwards.
 */
#include "vossmer-text-editor/state.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "suite-base/utf8.hpp"

namespace vossmer::editor {

namespace {

// Clamps to the largest uint32_t rather than truncating, since tree-sitter positions are 32-bit.
std::uint32_t to_u32(std::size_t value) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// The point reached after `text` written from `start`, rows counted by LF.
TSPoint point_after(TSPoint start, std::string_view text) {
    // Without an LF the row stays and the column grows by the text's bytes. Otherwise the row
    // grows by the LF count and the column is the number of bytes after the last LF: start {2, 4}
    // with "ab\ncd" gives {3, 2}.
    const void* last_lf = memrchr(text.data(), '\n', text.size());
    if (last_lf == nullptr) return {start.row, to_u32(start.column + text.size())};
    std::size_t lfs = 0;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
        ++lfs;
    const auto column = static_cast<std::size_t>(end - static_cast<const char*>(last_lf)) - 1;
    return {to_u32(start.row + lfs), to_u32(column)};
}

}  // namespace

TSInputEdit compute_input_edit(const Buffer& buffer, const EditDelta& delta) {
    return compute_input_edit(buffer, delta.pos, delta.removed, delta.inserted);
}

// Clamps the character offset to the text, then converts it to a byte offset and to a row plus a
// byte column from that row's start. The end bytes add the removed and inserted byte sizes, and
// the end points come from point_after.
TSInputEdit compute_input_edit(const Buffer& buffer, std::size_t at, std::string_view removed,
                               std::string_view inserted) {
    const std::size_t pos = std::min(at, buffer.len_chars());
    const std::size_t start_byte = buffer.char_to_byte(pos);
    const LfRow row = buffer.nucleo().lf_row(pos);
    const TSPoint start{to_u32(row.row), to_u32(start_byte - row.start_byte)};
    TSInputEdit edit{};
    edit.start_byte = to_u32(start_byte);
    edit.old_end_byte = to_u32(start_byte + removed.size());
    edit.new_end_byte = to_u32(start_byte + inserted.size());
    edit.start_point = start;
    edit.old_end_point = point_after(start, removed);
    edit.new_end_point = point_after(start, inserted);
    return edit;
}

// Resets guard lines and undo, puts the caret at the end of the last line with no selection, bumps
// version and drops the cached Rust and Python parse trees.
void EditorState::set_text(std::string_view text) {
    buffer.set_text(text);
    guard_lines.clear();
    const std::size_t last = buffer.len_lines() - 1;
    const std::size_t col = buffer.line_len_chars(last);
    cursor = Cursor{.anchor = std::nullopt, .line = last, .col = col, .preferred_col = col};
    undo.clear();
    ++version;
    invalidate_tree_cache(parse_trees, Language::Rust);
    invalidate_tree_cache(parse_trees, Language::Python);
}

std::optional<std::string> EditorState::linea_o_nada(std::size_t line) const {
    if (line >= line_count()) return std::nullopt;
    return buffer.line(line);
}

std::optional<std::string> EditorState::selected_text() const {
    if (!cursor.has_selection()) return std::nullopt;
    const OffsetRange range = cursor.selection_range(buffer);
    if (range.start == range.end) return std::nullopt;
    return buffer.slice(range.start, range.end);
}

std::vector<Cursor> EditorState::all_cursors() const {
    std::vector<Cursor> all;
    all.reserve(extra_cursors.size() + 1);
    all.push_back(cursor);
    all.insert(all.end(), extra_cursors.begin(), extra_cursors.end());
    return all;
}

// Sorting and removing duplicates is what lets is_guard_line use a binary search.
void EditorState::set_guard_lines(std::vector<std::size_t> lines) {
    std::ranges::sort(lines);
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    guard_lines = std::move(lines);
}

bool EditorState::is_guard_line(std::size_t line) const {
    return std::ranges::binary_search(guard_lines, line);
}

void EditorState::snap_off_guards(int direction) {
    if (guard_lines.empty()) return;
    snap_cursor_off_guard(cursor, direction);
    for (Cursor& extra : extra_cursors)
        snap_cursor_off_guard(extra, direction);
}

void EditorState::snap_cursor_off_guard(Cursor& c, int direction) const {
    if (guard_lines.empty()) return;
    const std::size_t lines = line_count();
    const std::size_t line = std::min(c.line, lines - 1);
    if (!is_guard_line(line)) return;
    const auto free_line = [&](long step) -> std::optional<std::size_t> {
        for (long at = static_cast<long>(line) + step; at >= 0 && static_cast<std::size_t>(at) < lines;
             at += step)
            if (!is_guard_line(static_cast<std::size_t>(at))) return static_cast<std::size_t>(at);
        return std::nullopt;
    };
    const long first = direction < 0 ? -1 : 1;
    std::optional<std::size_t> target = free_line(first);
    if (!target) target = free_line(-first);
    if (!target) return;
    c.line = *target;
    c.col = std::min(c.preferred_col, buffer.line_len_chars(*target));
    c.anchor.reset();
}

void EditorState::registrar_edicion(const EditDelta& delta) {
    queue_input_edit(delta);
    undo.push(delta);
    ++version;
}

bool EditorState::reemplazar_siguiente(const FindQuery& query, std::string_view replacement) {
    if (query.needle.empty()) return false;
    // Offsets are taken before the edit, because the edit changes which position each offset
    // names.
    const auto extras = extra_offsets();
    const std::optional<EditDelta> delta = replace_next(buffer, query, cursor, replacement);
    if (!delta) return false;
    shift_extras(*delta, extras);
    registrar_edicion(*delta);
    return true;
}

std::size_t EditorState::reemplazar_todo(const FindQuery& query, std::string_view replacement) {
    if (query.needle.empty()) return 0;
    const auto extras = extra_offsets();
    const std::optional<ReplaceAll> done = replace_all(buffer, query, cursor, replacement);
    if (!done) return 0;
    shift_extras(done->delta, extras);
    registrar_edicion(done->delta);
    // After shifting, extra cursors can coincide, so duplicates are merged.
    dedupe_cursors();
    return done->count;
}

// Text gets no highlighting. Otherwise a result for the same version and language is reused; if
// there is none, the pending edits are moved out and applied to the parse trees, and then the
// whole text is highlighted. The cache and the queue are updated from this const method.
SharedSpans EditorState::highlighted_spans(Language language) const {
    if (language == Language::Text) return std::make_shared<const std::vector<LineSpans>>();
    if (highlight_cache && highlight_cache->version == version && highlight_cache->language == language)
        return highlight_cache->spans;
    apply_pending_edits(parse_trees, std::exchange(pending_edits, {}));
    SharedSpans spans = Highlighter{language}.highlight(buffer.text(), parse_trees);
    highlight_cache = HighlightCache{.spans = spans, .version = version, .language = language};
    return spans;
}

std::vector<EditorState::Offsets> EditorState::extra_offsets() const {
    std::vector<Offsets> offsets;
    offsets.reserve(extra_cursors.size());
    for (const Cursor& extra : extra_cursors)
        offsets.push_back({buffer.pos_to_offset(extra.caret()),
                           extra.anchor ? buffer.pos_to_offset(*extra.anchor) : kNoAnchor});
    return offsets;
}

void EditorState::shift_extras(const EditDelta& delta, const std::vector<Offsets>& before) {
    shift_extras(delta.pos, delta.removed, delta.inserted, before);
}

// Works in characters. Caret and anchor are checked separately, and each moves by the length
// change only if it was at or after the removed range's end; equal lengths move nothing. With pos
// 10 and 3 characters replaced by 1, a caret at 20 goes to 18.
void EditorState::shift_extras(std::size_t pos, std::string_view removed_text, std::string_view inserted_text,
                               const std::vector<Offsets>& before) {
    if (before.empty() || extra_cursors.empty()) return;
    const std::size_t removed = suite::utf8_char_count(removed_text);
    const std::size_t added = suite::utf8_char_count(inserted_text);
    const std::size_t old_end = pos + removed;
    if (added == removed) return;
    const auto moved = [&](std::size_t offset) { return offset - removed + added; };
    // Stops at the shorter of the snapshot and the current cursor list.
    for (std::size_t i = 0; i < before.size() && i < extra_cursors.size(); ++i) {
        Cursor& extra = extra_cursors[i];
        const auto [caret, anchor] = before[i];
        if (caret >= old_end) {
            const Position at = buffer.offset_to_pos(moved(caret));
            extra.line = at.line;
            extra.col = at.col;
            extra.preferred_col = at.col;
        }
        if (anchor != kNoAnchor && anchor >= old_end) extra.anchor = buffer.offset_to_pos(moved(anchor));
    }
}

}  // namespace vossmer::editor
