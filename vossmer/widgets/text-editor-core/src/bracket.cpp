#include "vossmer-text-editor-core/bracket.hpp"

#include <cstddef>

namespace vossmer::editor {

namespace {

struct Kind {
    char32_t open;
    char32_t close;
};
constexpr Kind kKinds[] = {{U'(', U')'}, {U'[', U']'}, {U'{', U'}'}};

struct Bracket {
    Kind kind;
    bool opening;
};

std::optional<Bracket> bracket_of(std::optional<char32_t> c) {
    if (!c) return std::nullopt;
    for (const Kind& kind : kKinds) {
        if (*c == kind.open) return Bracket{kind, true};
        if (*c == kind.close) return Bracket{kind, false};
    }
    return std::nullopt;
}

// The partner of the bracket at `at`: an opening one scanned forward from
// `at` + 1, a closing one backward from `at` − 1.
std::optional<std::size_t> partner_of(const Buffer& buffer, std::size_t at, Bracket bracket) {
    const char32_t same = bracket.opening ? bracket.kind.open : bracket.kind.close;
    const char32_t other = bracket.opening ? bracket.kind.close : bracket.kind.open;
    std::size_t depth = 1;
    if (bracket.opening) {
        CharCursor reader = buffer.chars_at(at + 1);
        while (const std::optional<char32_t> c = reader.next()) {
            if (*c == same) ++depth;
            if (*c == other && --depth == 0) return reader.offset() - 1;
        }
        return std::nullopt;
    }
    if (at == 0) return std::nullopt;
    CharCursor reader = buffer.chars_at(at);
    while (const std::optional<char32_t> c = reader.prev()) {
        if (*c == same) ++depth;
        if (*c == other && --depth == 0) return reader.offset();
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
