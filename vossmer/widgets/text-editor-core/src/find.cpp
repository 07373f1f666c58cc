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

// A search that reads the text window by window from where it starts, folding
// only the windows it reads. It answers only where folding a window gives
// what folding the whole text gives there, one character for one (no "İ", no
// final sigma, whose lowering depends on its neighbours, no change of
// length); elsewhere it is unsure and the caller searches the whole text.
class WindowSearch {
  public:
    static constexpr std::size_t kFirstWindow = 4096;
    static constexpr std::size_t kLargestWindow = std::size_t{1} << 20;

    WindowSearch(const Buffer& buffer, std::string needle, std::size_t needle_chars, bool fold)
        : buffer_(buffer), needle_(std::move(needle)), length_(needle_chars), fold_(fold) {}

    struct Found {
        std::optional<std::size_t> start;  // none: no occurrence from there on
    };
    // The first occurrence (overlaps allowed) starting in [from, before);
    // none when unsure.
    std::optional<Found> first(std::size_t from, std::size_t before) const {
        const std::size_t total = buffer_.len_chars();
        before = std::min(before, total);
        std::size_t window = kFirstWindow;
        while (from < before) {
            const std::size_t end = std::min(total, detail::add_sat(detail::add_sat(from, window), length_));
            std::string slice = buffer_.slice(from, end);
            if (fold_) {
                if (slice.find("\u03a3") != std::string::npos) return std::nullopt;
                LowerCased lowered = to_lower(slice);
                if (!lowered.changes.empty()) return std::nullopt;
                slice = std::move(lowered.text);
            }
            const void* hit = memmem(slice.data(), slice.size(), needle_.data(), needle_.size());
            if (hit) {
                const auto byte = static_cast<std::size_t>(static_cast<const char*>(hit) - slice.data());
                const std::size_t at = from + detail::count_chars(std::string_view(slice).substr(0, byte));
                return Found{at < before ? std::optional(at) : std::nullopt};
            }
            if (end == total) break;
            // The next window starts where an occurrence could still begin.
            from = end - std::min(end - from, length_ - 1);
            window = std::min(window * 2, kLargestWindow);
        }
        return Found{};
    }

  private:
    const Buffer& buffer_;
    std::string needle_;
    std::size_t length_;
    bool fold_;
};

// find_next without folding the whole text: from a place before the caret
// where no occurrence runs across (so the leftmost non-overlapping matches
// from there are those from the text's start), match after match up to the
// caret; the first match of all when none follows. None when unsure.
std::optional<std::optional<OffsetRange>> next_by_windows(const Buffer& buffer, const FindQuery& query,
                                                          std::size_t caret) {
    constexpr std::size_t kLongestWalkBack = 4096;
    std::string needle = detail::well_formed_copy(query.needle);
    if (!query.case_sensitive) {
        if (needle.find("\u03a3") != std::string::npos) return std::nullopt;
        LowerCased lowered = to_lower(needle);
        if (!lowered.changes.empty()) return std::nullopt;
        needle = std::move(lowered.text);
    }
    const std::size_t length = detail::count_chars(needle);
    const WindowSearch search(buffer, std::move(needle), length, !query.case_sensitive);

    std::size_t free = std::min(caret, buffer.len_chars());
    for (;;) {
        if (caret - free > kLongestWalkBack) return std::nullopt;
        const std::optional<WindowSearch::Found> across =
            search.first(detail::sub_sat(free, length - 1), free);
        if (!across) return std::nullopt;
        if (!across->start) break;
        free = *across->start;
    }
    std::size_t from = free;
    for (;;) {
        const std::optional<WindowSearch::Found> found = search.first(from, buffer.len_chars());
        if (!found) return std::nullopt;
        if (!found->start) break;
        if (*found->start >= caret) return std::optional(OffsetRange{*found->start, *found->start + length});
        from = *found->start + length;
    }
    // Nothing starts at or after `from`: the first match of all lies before.
    const std::optional<WindowSearch::Found> first = search.first(0, from);
    if (!first) return std::nullopt;
    if (!first->start) return std::optional<OffsetRange>();
    return std::optional(OffsetRange{*first->start, *first->start + length});
}

}  // namespace

std::vector<OffsetRange> all_matches(const Buffer& buffer, const FindQuery& query) {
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

std::optional<PositionRange> find_next(const Buffer& buffer, const FindQuery& query, const Cursor& cursor) {
    if (query.needle.empty()) return std::nullopt;
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
    if (const auto near = next_by_windows(buffer, query, o)) {
        if (!*near) return std::nullopt;
        return positions(buffer, **near);
    }
    const std::vector<OffsetRange> matches = all_matches(buffer, query);
    if (matches.empty()) return std::nullopt;
    const auto next = std::ranges::lower_bound(matches, o, std::ranges::less{},
                                               [](const OffsetRange& m) { return m.start; });
    return positions(buffer, next == matches.end() ? matches.front() : *next);
}

std::optional<PositionRange> find_prev(const Buffer& buffer, const FindQuery& query, const Cursor& cursor) {
    const std::vector<OffsetRange> matches = all_matches(buffer, query);
    if (matches.empty()) return std::nullopt;
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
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
