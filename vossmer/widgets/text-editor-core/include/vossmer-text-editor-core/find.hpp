#pragma once
// Plain-text search and replace over a buffer. Replacements are ordinary
// edits: they return deltas for the undo stack.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "vossmer-text-editor-core/buffer.hpp"
#include "vossmer-text-editor-core/cursor.hpp"
#include "vossmer-text-editor-core/ops.hpp"

namespace vossmer::editor {

// The only options: no regular expressions, whole words or search range.
struct FindQuery {
    std::string needle;
    bool case_sensitive = true;
    bool operator==(const FindQuery&) const = default;
};

// A match as (line, column) positions, end exclusive.
struct PositionRange {
    Position start;
    Position end;
    bool operator==(const PositionRange&) const = default;
};

// Every match as character offsets, ascending and not overlapping, leftmost
// first; none for an empty needle. Without case sensitivity the lower-cased
// needle is searched in the lower-cased text, and both ends of a hit map back
// to whole characters of the text (lower-casing may change a character's
// length, as "İ" becomes two); a hit that would overlap the one before is
// dropped. Ill-formed UTF-8 in the needle stands for U+FFFD. The text is read
// and folded a window at a time; only where that could differ from folding
// the whole text (a lowering that changes length or depends on its
// neighbours) is the whole text folded at once.
std::vector<OffsetRange> all_matches(const Buffer& buffer, const FindQuery& query);
// The first match starting at or after the caret, else the first match. The
// text is read from just before the caret outward, folded window by window,
// so a press costs what lies between the caret and the match; only where that
// could differ from folding the whole text (a lowering that changes length or
// depends on its neighbours, or overlapping occurrences running far back
// from the caret) is the whole text searched.
std::optional<PositionRange> find_next(const Buffer& buffer, const FindQuery& query, const Cursor& cursor);
// The last match ending before the caret, else the last match. Read from the
// caret backwards in growing windows (the wrap from the end back to the
// caret), with the same fallback as find_next.
std::optional<PositionRange> find_prev(const Buffer& buffer, const FindQuery& query, const Cursor& cursor);
// Selects find_next's match and replaces it; none when nothing matches.
std::optional<EditDelta> replace_next(Buffer& buffer, const FindQuery& query, Cursor& cursor,
                                      std::string_view replacement);

struct ReplaceAll {
    EditDelta delta;
    std::size_t count = 0;
};
// Every match replaced in one delta from the first match's start to the last
// one's end, so one undo reverts them all; the caret ends after the last
// replacement. None when nothing matches.
std::optional<ReplaceAll> replace_all(Buffer& buffer, const FindQuery& query, Cursor& cursor,
                                      std::string_view replacement);

}  // namespace vossmer::editor
