#include "vossmer-text-editor-core/find.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "text_units.hpp"
#include "vossmer-text-editor-core/unicode.hpp"

namespace vossmer::editor {

namespace {

// Calls `hit` with the character offset of each leftmost
// non-overlapping occurrence of `needle` in well-formed `text`; both are
// well-formed, so every hit starts and ends on whole characters.
template <typename Hit>
void each_hit(std::string_view text, std::string_view needle, Hit hit) {
    std::size_t byte = 0;
    std::size_t chars = 0;
    std::size_t counted_to = 0;
    while (byte + needle.size() <= text.size()) {
        const void* found = memmem(text.data() + byte, text.size() - byte, needle.data(), needle.size());
        if (!found) return;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        chars += detail::count_chars(text.substr(counted_to, at - counted_to));
        counted_to = at;
        hit(chars);
        byte = at + needle.size();
    }
}

std::optional<PositionRange> positions(const Buffer& buffer, const OffsetRange& match) {
    return PositionRange{buffer.offset_to_pos(match.start), buffer.offset_to_pos(match.end)};
}

// A search that reads the text window by window, folding only the windows it
// reads. It answers only where folding a window gives what folding the whole
// text gives there, one character for one (see lower_one_for_one); elsewhere
// it is unsure and the caller searches the whole text.
//
// A place is free when no occurrence of the needle runs across it: the
// leftmost non-overlapping matches from a free place on are those of the
// whole text from there on.
class WindowSearch {
  public:
    static constexpr std::size_t kFirstWindow = 4096;
    static constexpr std::size_t kLargestWindow = std::size_t{1} << 20;
    // How far back a free place is looked for before giving up.
    static constexpr std::size_t kLongestWalkBack = 4096;

    // None when the needle is empty or cannot be folded one for one.
    static std::optional<WindowSearch> make(const Buffer& buffer, const FindQuery& query) {
        std::string needle = detail::well_formed_copy(query.needle);
        if (needle.empty()) return std::nullopt;
        if (!query.case_sensitive) {
            std::optional<std::string> lowered = lower_one_for_one(needle);
            if (!lowered) return std::nullopt;
            needle = std::move(*lowered);
        }
        const std::size_t length = detail::count_chars(needle);
        return WindowSearch(buffer, std::move(needle), length, !query.case_sensitive);
    }

    std::size_t length() const { return length_; }

    struct Found {
        std::optional<std::size_t> start;  // none: no occurrence there
    };
    // The first occurrence (overlaps allowed) starting in [from, before);
    // none when unsure.
    std::optional<Found> first(std::size_t from, std::size_t before) const {
        const std::size_t total = buffer_.len_chars();
        before = std::min(before, total);
        // No occurrence starting before `before` reads past this.
        const std::size_t last_end = std::min(total, detail::add_sat(before, length_ - 1));
        std::size_t window = kFirstWindow;
        while (from < before) {
            const std::size_t end =
                std::min(last_end, detail::add_sat(detail::add_sat(from, window), length_));
            const std::optional<std::string> slice = read(from, end);
            if (!slice) return std::nullopt;
            const void* hit = memmem(slice->data(), slice->size(), needle_.data(), needle_.size());
            if (hit) {
                const auto byte = static_cast<std::size_t>(static_cast<const char*>(hit) - slice->data());
                const std::size_t at = from + detail::count_chars(std::string_view(*slice).substr(0, byte));
                return Found{at < before ? std::optional(at) : std::nullopt};
            }
            if (end == last_end) break;
            // The next window starts where an occurrence could still begin.
            from = end - std::min(end - from, length_ - 1);
            window = std::min(window * 2, kLargestWindow);
        }
        return Found{};
    }

    // A free place at or before `at` and not before `floor` (itself free),
    // at most kLongestWalkBack back; none when unsure or farther back.
    std::optional<std::size_t> free_place(std::size_t at, std::size_t floor) const {
        std::size_t free = std::max(at, floor);
        while (free > floor) {
            if (at - free > kLongestWalkBack) return std::nullopt;
            const std::optional<Found> across =
                first(std::max(floor, detail::sub_sat(free, length_ - 1)), free);
            if (!across) return std::nullopt;
            if (!across->start) break;
            free = *across->start;
        }
        return free;
    }

    // Calls `hit` with the start of each match lying inside [from, to), from
    // a free place `from`, reading the text a window at a time; false when
    // unsure (some matches may have been reported).
    template <typename Hit>
    bool each_match(std::size_t from, std::size_t to, Hit hit) const {
        to = std::min(to, buffer_.len_chars());
        while (from < to) {
            const std::size_t end = std::min(to, detail::add_sat(from, kLargestWindow + length_ - 1));
            const std::optional<std::string> slice = read(from, end);
            if (!slice) return false;
            std::size_t next = from;
            each_hit(*slice, needle_, [&](std::size_t at) {
                hit(from + at);
                next = from + at + length_;
            });
            if (end == to) break;
            // No occurrence starts before where the window's last one could.
            from = std::max(next, end - (length_ - 1));
        }
        return true;
    }

    // The last match lying inside [from, to), from a free place `from`; none
    // when unsure.
    std::optional<Found> last_match(std::size_t from, std::size_t to) const {
        Found last;
        if (!each_match(from, to, [&](std::size_t at) { last.start = at; })) return std::nullopt;
        return last;
    }

  private:
    WindowSearch(const Buffer& buffer, std::string needle, std::size_t length, bool fold)
        : buffer_(buffer), needle_(std::move(needle)), length_(length), fold_(fold) {}

    // The characters [from, to) as searched; none when unsure.
    std::optional<std::string> read(std::size_t from, std::size_t to) const {
        std::string slice = buffer_.slice(from, to);
        if (!fold_) return slice;
        return lower_one_for_one(slice);
    }

    const Buffer& buffer_;
    std::string needle_;
    std::size_t length_;
    bool fold_;
};

using MaybeMatch = std::optional<OffsetRange>;

MaybeMatch match_at(const WindowSearch& search, const WindowSearch::Found& found) {
    if (!found.start) return std::nullopt;
    return OffsetRange{*found.start, *found.start + search.length()};
}

// find_next without folding the whole text: from a free place before the
// caret, match after match up to the caret; the first match of all when none
// follows. None when unsure.
std::optional<MaybeMatch> next_by_windows(const Buffer& buffer, const WindowSearch& search,
                                          std::size_t caret) {
    const std::optional<std::size_t> free = search.free_place(std::min(caret, buffer.len_chars()), 0);
    if (!free) return std::nullopt;
    std::size_t from = *free;
    for (;;) {
        const std::optional<WindowSearch::Found> found = search.first(from, buffer.len_chars());
        if (!found) return std::nullopt;
        if (!found->start) break;
        if (*found->start >= caret) return match_at(search, *found);
        from = *found->start + search.length();
    }
    // Nothing starts at or after `from`: the first match of all lies before.
    const std::optional<WindowSearch::Found> first = search.first(0, from);
    if (!first) return std::nullopt;
    return match_at(search, *first);
}

// The last match ending at or before `to`, read backwards from there in
// growing windows down to the free place `floor`. None when unsure.
std::optional<MaybeMatch> last_by_windows(const WindowSearch& search, std::size_t to, std::size_t floor) {
    std::size_t window = WindowSearch::kFirstWindow;
    for (;;) {
        const std::optional<std::size_t> from = search.free_place(detail::sub_sat(to, window), floor);
        if (!from) return std::nullopt;
        const std::optional<WindowSearch::Found> last = search.last_match(*from, to);
        if (!last) return std::nullopt;
        if (last->start || *from == floor) return match_at(search, *last);
        window = detail::add_sat(window, window);
    }
}

// find_prev reading backwards from the caret: the last match ending before
// it, else the last match of all. None when unsure.
std::optional<MaybeMatch> prev_by_windows(const Buffer& buffer, const WindowSearch& search,
                                          std::size_t caret) {
    if (caret > 0) {
        const std::optional<MaybeMatch> before = last_by_windows(search, caret - 1, 0);
        if (!before || *before) return before;
    }
    // No match ends before the caret, so no occurrence starts before
    // caret − length, which is therefore free: the last match of all lies
    // after it.
    return last_by_windows(search, buffer.len_chars(), detail::sub_sat(caret, search.length()));
}

// all_matches, window by window; none when unsure.
std::optional<std::vector<OffsetRange>> all_by_windows(const Buffer& buffer, const WindowSearch& search) {
    // Past this many matches the list grows by the density of matches so far,
    // so a text full of them is not copied over at every doubling.
    constexpr std::size_t kEstimateFrom = 4096;
    const std::size_t total = buffer.len_chars();
    std::vector<OffsetRange> matches;
    const bool sure = search.each_match(0, total, [&](std::size_t at) {
        if (matches.size() == matches.capacity() && matches.size() >= kEstimateFrom) {
            // At most one match starts at each character read: no overflow.
            const std::size_t expected = total / (at + 1) * (matches.size() + 1);
            matches.reserve(std::max(matches.size() * 2, expected + expected / 8));
        }
        matches.push_back({at, at + search.length()});
    });
    if (!sure) return std::nullopt;
    return matches;
}

// all_matches over the whole text folded at once, whatever its characters.
std::vector<OffsetRange> all_of_whole_text(const Buffer& buffer, const FindQuery& query) {
    std::vector<OffsetRange> matches;
    const std::string needle = detail::well_formed_copy(query.needle);
    if (needle.empty()) return matches;
    const std::string text = buffer.text();
    if (query.case_sensitive) {
        const std::size_t length = detail::count_chars(needle);
        each_hit(text, needle, [&](std::size_t start) { matches.push_back({start, start + length}); });
        return matches;
    }
    const LowerCased lowered = to_lower(text);
    const std::string lowered_needle = to_lower(needle).text;
    const std::size_t length = detail::count_chars(lowered_needle);
    each_hit(lowered.text, lowered_needle, [&](std::size_t at) {
        const std::size_t start = lowered.source_start(at);
        if (!matches.empty() && start < matches.back().end) return;
        matches.push_back({start, lowered.source_end(at + length)});
    });
    return matches;
}

}  // namespace

std::vector<OffsetRange> all_matches(const Buffer& buffer, const FindQuery& query) {
    if (const std::optional<WindowSearch> search = WindowSearch::make(buffer, query))
        if (std::optional<std::vector<OffsetRange>> matches = all_by_windows(buffer, *search))
            return std::move(*matches);
    return all_of_whole_text(buffer, query);
}

std::optional<PositionRange> find_next(const Buffer& buffer, const FindQuery& query, const Cursor& cursor) {
    if (query.needle.empty()) return std::nullopt;
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
    if (const std::optional<WindowSearch> search = WindowSearch::make(buffer, query)) {
        if (const std::optional<MaybeMatch> near = next_by_windows(buffer, *search, o)) {
            if (!*near) return std::nullopt;
            return positions(buffer, **near);
        }
    }
    const std::vector<OffsetRange> matches = all_of_whole_text(buffer, query);
    if (matches.empty()) return std::nullopt;
    const auto next = std::ranges::lower_bound(matches, o, std::ranges::less{},
                                               [](const OffsetRange& m) { return m.start; });
    return positions(buffer, next == matches.end() ? matches.front() : *next);
}

std::optional<PositionRange> find_prev(const Buffer& buffer, const FindQuery& query, const Cursor& cursor) {
    if (query.needle.empty()) return std::nullopt;
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
    if (const std::optional<WindowSearch> search = WindowSearch::make(buffer, query)) {
        if (const std::optional<MaybeMatch> near = prev_by_windows(buffer, *search, o)) {
            if (!*near) return std::nullopt;
            return positions(buffer, **near);
        }
    }
    const std::vector<OffsetRange> matches = all_of_whole_text(buffer, query);
    if (matches.empty()) return std::nullopt;
    // Ends ascend with the starts: the matches before `after` end before o.
    const auto after =
        std::ranges::lower_bound(matches, o, std::ranges::less{}, [](const OffsetRange& m) { return m.end; });
    return positions(buffer, after == matches.begin() ? matches.back() : *std::prev(after));
}

std::optional<EditDelta> replace_next(Buffer& buffer, const FindQuery& query, Cursor& cursor,
                                      std::string_view replacement) {
    const std::optional<PositionRange> match = find_next(buffer, query, cursor);
    if (!match) return std::nullopt;
    cursor.anchor = match->start;
    cursor.line = match->end.line;
    cursor.col = match->end.col;
    cursor.preferred_col = cursor.col;
    return replace_selection(buffer, cursor, replacement);
}

std::optional<ReplaceAll> replace_all(Buffer& buffer, const FindQuery& query, Cursor& cursor,
                                      std::string_view replacement) {
    const std::vector<OffsetRange> matches = all_matches(buffer, query);
    if (matches.empty()) return std::nullopt;
    const std::size_t from = matches.front().start;
    std::string old_block = buffer.slice(from, matches.back().end);
    const std::string with = detail::well_formed_copy(replacement);

    std::string new_block;
    new_block.reserve(old_block.size() + matches.size() * with.size());
    const std::string_view old_view = old_block;
    std::size_t chars = from;  // the character at `byte` of the old block
    std::size_t byte = 0;
    for (const OffsetRange& match : matches) {
        const std::size_t gap = detail::byte_of_char(old_view.substr(byte), match.start - chars);
        new_block.append(old_view.substr(byte, gap));
        new_block += with;
        byte += gap;
        byte += detail::byte_of_char(old_view.substr(byte), match.end - match.start);
        chars = match.end;
    }

    const Cursor before = cursor;
    buffer.delete_range(from, matches.back().end);
    if (!new_block.empty()) buffer.insert(from, new_block);
    const Position caret =
        buffer.offset_to_pos(std::min(from + detail::count_chars(new_block), buffer.len_chars()));
    cursor.anchor.reset();
    cursor.line = caret.line;
    cursor.col = caret.col;
    cursor.preferred_col = caret.col;
    return ReplaceAll{{before, cursor, std::move(old_block), std::move(new_block), from}, matches.size()};
}

}  // namespace vossmer::editor
