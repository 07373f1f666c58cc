#include "vossmer-text-editor-core/bracket.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "chunk.hpp"

namespace vossmer::editor {

namespace {

struct Kind {
    char open;
    char close;
};
constexpr Kind kKinds[] = {{'(', ')'}, {'[', ']'}, {'{', '}'}};

struct Bracket {
    Kind kind;
    bool opening;
};

std::optional<Bracket> bracket_of(std::optional<char32_t> c) {
    if (!c) return std::nullopt;
    for (const Kind& kind : kKinds) {
        if (*c == static_cast<char32_t>(kind.open)) return Bracket{kind, true};
        if (*c == static_cast<char32_t>(kind.close)) return Bracket{kind, false};
    }
    return std::nullopt;
}

// The scan copies the text in windows of characters, the first small so that a
// near partner costs little, each next one twice as long up to the last size.
constexpr std::size_t kFirstWindow = 1024;
constexpr std::size_t kLastWindow = std::size_t{1} << 16;

// Brackets are ASCII and no byte of a multi-byte UTF-8 sequence is, so the scan
// compares bytes and counts characters only up to the partner it finds.
struct DepthScan {
    char same;
    char other;
    std::size_t depth = 1;

    // Byte of the partner in `s` read forward, npos when it is not there.
    std::size_t forward(std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == same)
                ++depth;
            else if (s[i] == other && --depth == 0)
                return i;
        }
        return std::string_view::npos;
    }

    // Byte of the partner in `s` read backward, npos when it is not there.
    std::size_t backward(std::string_view s) {
        for (std::size_t i = s.size(); i-- > 0;) {
            if (s[i] == same)
                ++depth;
            else if (s[i] == other && --depth == 0)
                return i;
        }
        return std::string_view::npos;
    }
};

// The partner of the bracket at `at`: an opening one scanned forward from
// `at` + 1, a closing one backward from `at` − 1.
std::optional<std::size_t> partner_of(const Buffer& buffer, std::size_t at, Bracket bracket) {
    DepthScan scan{bracket.opening ? bracket.kind.open : bracket.kind.close,
                   bracket.opening ? bracket.kind.close : bracket.kind.open};
    const std::size_t count = buffer.len_chars();
    std::size_t window = kFirstWindow;
    if (bracket.opening) {
        for (std::size_t start = at + 1; start < count;
             start += window, window = std::min(2 * window, kLastWindow)) {
            const std::string text = buffer.slice(start, start + window);
            const std::size_t b = scan.forward(text);
            if (b != std::string_view::npos)
                return start + detail::count_chars(std::string_view(text).substr(0, b));
        }
        return std::nullopt;
    }
    for (std::size_t end = at; end > 0; window = std::min(2 * window, kLastWindow)) {
        const std::size_t start = end - std::min(end, window);
        const std::string text = buffer.slice(start, end);
        const std::size_t b = scan.backward(text);
        if (b != std::string_view::npos)
            return start + detail::count_chars(std::string_view(text).substr(0, b));
        end = start;
    }
    return std::nullopt;
}

std::optional<BracketPair> pair_at(const Buffer& buffer, std::size_t at, std::optional<char32_t> c) {
    const std::optional<Bracket> bracket = bracket_of(c);
    if (!bracket) return std::nullopt;
    const std::optional<std::size_t> partner = partner_of(buffer, at, *bracket);
    if (!partner) return std::nullopt;
    return BracketPair{buffer.offset_to_pos(at), buffer.offset_to_pos(*partner)};
}

}  // namespace

std::optional<BracketPair> find_bracket_pair(const Buffer& buffer, const Cursor& cursor) {
    const std::size_t o = buffer.pos_to_offset(cursor.line, cursor.col);
    CharCursor reader = buffer.chars_at(o);
    const std::optional<char32_t> before = reader.prev();
    if (before) reader.next();
    const std::optional<char32_t> at = reader.next();
    if (std::optional<BracketPair> pair = pair_at(buffer, o, at)) return pair;
    if (o > 0) return pair_at(buffer, o - 1, before);
    return std::nullopt;
}

}  // namespace vossmer::editor
