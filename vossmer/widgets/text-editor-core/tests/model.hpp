#pragma once
// A naive model of the rope: the text as code points, every answer computed
// by walking it. The rope must agree with it on every question.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "suite-base/utf8.hpp"
#include "vossmer-text-editor-core/nucleo.hpp"

namespace vossmer::editor::testing {

inline std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        suite::append_utf8(out, c);
    return out;
}

struct Model {
    std::u32string text;

    // Offsets just after each break.
    std::vector<std::size_t> break_ends() const {
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
            if (c == U'\n' || c == 0x0B || c == 0x0C || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029)
                ends.push_back(i + 1);
        }
        return ends;
    }
    std::size_t lines() const { return break_ends().size() + 1; }
    std::size_t line_to_char(std::size_t line) const {
        if (line == 0) return 0;
        const auto ends = break_ends();
        return line <= ends.size() ? ends[line - 1] : text.size();
    }
    std::size_t char_to_line(std::size_t offset) const {
        const auto ends = break_ends();
        return static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
    }
    std::size_t line_len(std::size_t line) const {
        const std::size_t start = line_to_char(line), end = line_to_char(line + 1);
        std::size_t len = end - start;
        if (len > 0 && text[end - 1] == U'\n') {
            --len;
            if (len > 0 && text[end - 2] == U'\r') --len;
        }
        return len;
    }
    std::size_t byte_of(std::size_t offset) const {
        return utf8(std::u32string_view(text).substr(0, offset)).size();
    }
    bool splits_crlf(std::size_t o) const {
        return o > 0 && o < text.size() && text[o - 1] == U'\r' && text[o] == U'\n';
    }
};

// 0, the values below `last` from `phase` on at a step of `every`, and `last`.
inline std::vector<std::size_t> stride(std::size_t last, std::size_t every, std::size_t phase) {
    std::vector<std::size_t> out{0};
    for (std::size_t v = phase % every; v < last; v += every)
        if (v > 0) out.push_back(v);
    out.push_back(last);
    return out;
}

// Compares the rope with the model: everything when `every` is 1, else the
// per-offset and per-line questions at a stride plus the ends.
inline void expect_matches(const Nucleo& rope, const Model& model, std::size_t every = 1,
                           std::size_t phase = 0) {
    const std::size_t n = model.text.size();
    ASSERT_EQ(rope.text(), utf8(model.text));
    ASSERT_EQ(rope.len_chars(), n);
    ASSERT_EQ(rope.len_bytes(), rope.text().size());
    const auto ends = model.break_ends();
    const std::size_t lines = ends.size() + 1;
    ASSERT_EQ(rope.len_lines(), lines);
    std::vector<std::size_t> lens;
    for (std::size_t l = 0; l < lines; ++l)
        lens.push_back(model.line_len(l));
    ASSERT_EQ(rope.line_lens(), lens);

    std::vector<std::size_t> bytes(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = model.text[i];
        bytes[i + 1] = bytes[i] + (c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4);
    }
    std::vector<std::size_t> line_of(n + 1, 0), rows(n + 1, 0), row_start(n + 1, 0);
    for (std::size_t o = 1; o <= n; ++o) {
        line_of[o] = line_of[o - 1];
        const bool ends_break = std::binary_search(ends.begin(), ends.end(), o);
        if (ends_break) ++line_of[o];
        rows[o] = rows[o - 1] + (model.text[o - 1] == U'\n' ? 1 : 0);
        row_start[o] = model.text[o - 1] == U'\n' ? bytes[o] : row_start[o - 1];
    }
    for (std::size_t o : stride(n, every, phase)) {
        SCOPED_TRACE("offset " + std::to_string(o));
        ASSERT_EQ(rope.char_to_byte(o), bytes[o]);
        ASSERT_EQ(rope.char_to_line(o), line_of[o]);
        ASSERT_EQ(rope.lf_row(o), (LfRow{rows[o], row_start[o]}));
        ASSERT_EQ(rope.splits_crlf(o), model.splits_crlf(o));
        if (o < n) {
            ASSERT_EQ(rope.char_at(o), model.text[o]);
        }
    }
    for (std::size_t l : stride(lines, every, phase)) {
        SCOPED_TRACE("line " + std::to_string(l));
        const std::size_t start = l == 0 ? 0 : l <= ends.size() ? ends[l - 1] : n;
        ASSERT_EQ(rope.line_to_char(l), start);
        ASSERT_EQ(rope.line_to_byte(l), bytes[start]);
        if (l < lines) {
            const std::size_t end = l < ends.size() ? ends[l] : n;
            ASSERT_EQ(rope.line_len_chars(l), lens[l]);
            ASSERT_EQ(rope.line_extent(l), (LineExtent{start, lens[l]}));
            ASSERT_EQ(rope.line_string(l), utf8(std::u32string_view(model.text).substr(start, end - start)));
        }
    }
}

// Reads the whole rope forwards and backwards through the character cursor,
// turning direction once in the middle.
inline void expect_iteration(const Nucleo& rope, const Model& model, std::size_t from) {
    CharCursor cursor = rope.chars_at(from);
    std::u32string after, before;
    while (auto c = cursor.next())
        after.push_back(*c);
    EXPECT_EQ(cursor.offset(), model.text.size());
    EXPECT_FALSE(cursor.next());
    while (auto c = cursor.prev())
        before.push_back(*c);
    EXPECT_EQ(cursor.offset(), 0u);
    std::reverse(before.begin(), before.end());
    EXPECT_EQ(after, model.text.substr(from));
    EXPECT_EQ(before, model.text);
}

}  // namespace vossmer::editor::testing
