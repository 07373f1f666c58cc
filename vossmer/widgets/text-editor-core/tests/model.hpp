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
        ends.reserve(text.size() / 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
            if (c == U'\n' || c == 0x0B || c == 0x0C || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029)
                ends.push_back(i + 1);
        }
        return ends;
    }
    // Line lengths: a final LF and a CR before it do not count.
    std::vector<std::size_t> line_lens(const std::vector<std::size_t>& ends) const {
        std::vector<std::size_t> lens;
        lens.reserve(ends.size() + 1);
        std::size_t start = 0;
        auto close = [&](std::size_t end) {
            std::size_t len = end - start;
            if (len > 0 && text[end - 1] == U'\n') {
                --len;
                if (len > 0 && text[end - 2] == U'\r') --len;
            }
            lens.push_back(len);
            start = end;
        };
        for (std::size_t end : ends)
            close(end);
        close(text.size());
        return lens;
    }
    bool splits_crlf(std::size_t o) const {
        return o > 0 && o < text.size() && text[o - 1] == U'\r' && text[o] == U'\n';
    }
};

// Compares the rope with the model: everything when `every` is 1, else the
// per-offset and per-line questions at a stride plus the ends.
inline void expect_matches(const Nucleo& rope, const Model& model, std::size_t every = 1,
                           std::size_t phase = 0) {
    const std::size_t n = model.text.size();
    const std::string expected = utf8(model.text), actual = rope.text();
    if (actual != expected) {
        const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
        FAIL() << "texts differ from byte " << (diff.first - actual.begin()) << " of " << actual.size()
               << " and " << expected.size();
    }
    ASSERT_EQ(rope.len_chars(), n);
    ASSERT_EQ(rope.len_bytes(), actual.size());
    const auto ends = model.break_ends();
    const std::size_t lines = ends.size() + 1;
    ASSERT_EQ(rope.len_lines(), lines);
    const std::vector<std::size_t> lens = model.line_lens(ends);
    ASSERT_TRUE(rope.line_lens() == lens);

    // One pass over the model's offsets, asking the rope at the sampled ones.
    const auto sampled = [&](std::size_t v, std::size_t last) {
        return v == 0 || v == last || v % every == phase % every;
    };
    std::vector<std::size_t> line_bytes{0};  // byte offset of each line start
    line_bytes.reserve(lines);
    std::size_t bytes = 0, line = 0, line_start = 0, rows = 0, row_start = 0;
    for (std::size_t o = 0;; ++o) {
        if (sampled(o, n)) {
            SCOPED_TRACE("offset " + std::to_string(o));
            ASSERT_EQ(rope.char_to_byte(o), bytes);
            ASSERT_EQ(rope.char_to_line(o), line);
            ASSERT_EQ(rope.lf_row(o), (LfRow{rows, row_start}));
            ASSERT_EQ(rope.splits_crlf(o), model.splits_crlf(o));
            ASSERT_EQ(rope.line_col(o), (LineCol{line, o - line_start - (model.splits_crlf(o) ? 1 : 0)}));
            if (o < n) {
                ASSERT_EQ(rope.char_at(o), model.text[o]);
            }
        }
        if (o == n) break;
        const char32_t c = model.text[o];
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (line < ends.size() && ends[line] == o + 1) {
            ++line;
            line_start = o + 1;
            line_bytes.push_back(bytes);
        }
        if (c == U'\n') {
            ++rows;
            row_start = bytes;
        }
    }
    for (std::size_t l = 0; l <= lines; ++l) {
        if (!sampled(l, lines)) continue;
        SCOPED_TRACE("line " + std::to_string(l));
        const std::size_t start = l == 0 ? 0 : l <= ends.size() ? ends[l - 1] : n;
        ASSERT_EQ(rope.line_to_char(l), start);
        ASSERT_EQ(rope.line_to_byte(l), l < lines ? line_bytes[l] : bytes);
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
