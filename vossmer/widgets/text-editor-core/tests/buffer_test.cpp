/*
 * Checks how Buffer maps lines, columns and character offsets, how it clamps out-of-range
 * arguments, how it replaces invalid UTF-8, that copies keep their text, and how it finds the
 * current word prefix. Table rows cover the fixed cases; random arguments are checked against the
 * testing Model. Each break kind in the first table starts a new line, and offsets count
 * characters, not bytes.
 */
#include "vossmer-text-editor-core/buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model.hpp"

namespace vossmer::editor {
namespace {

using testing::Model;

// A line ends at any break; only an LF, and a CR LF pair as a whole, stay out
// of the line's length, so no column falls between CR and LF.
TEST(Buffer, LinesColumnsAndOffsets) {
    struct Row {
        const char* name;
        std::string text;
        std::size_t lines, len0, pos_0_9;
        Position at2, at3;
    };
    const Row rows[] = {
        {"empty", "", 1, 0, 0, {0, 0}, {0, 0}},       {"LF", "ab\n", 2, 2, 2, {0, 2}, {1, 0}},
        {"CR LF", "ab\r\n", 2, 2, 2, {0, 2}, {0, 2}}, {"CR", "a\rb", 2, 2, 2, {1, 0}, {1, 1}},
        {"VT", "a\vb", 2, 2, 2, {1, 0}, {1, 1}},      {"FF", "a\fb", 2, 2, 2, {1, 0}, {1, 1}},
        {"NEL", "a\u0085b", 2, 2, 2, {1, 0}, {1, 1}}, {"LS", "a\u2028b", 2, 2, 2, {1, 0}, {1, 1}},
        {"PS", "a\u2029b", 2, 2, 2, {1, 0}, {1, 1}},  {"no break", "añb", 1, 3, 3, {0, 2}, {0, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Buffer buffer = Buffer::from_str(row.text);
        EXPECT_EQ(buffer.len_lines(), row.lines);
        EXPECT_EQ(buffer.line_len_chars(0), row.len0);
        EXPECT_EQ(buffer.pos_to_offset(0, 9), row.pos_0_9);
        EXPECT_EQ(buffer.offset_to_pos(2), row.at2);
        EXPECT_EQ(buffer.offset_to_pos(3), row.at3);
        // Lines keep their break characters, so joining the first two rebuilds each two-line text.
        EXPECT_EQ(buffer.line(0) + buffer.line(1), row.text);
        // A line past the last reads as empty with length 0, and position (5,5), past everything,
        // clamps to the text's end.
        EXPECT_EQ(buffer.line(2), "");
        EXPECT_EQ(buffer.line_len_chars(2), 0u);
        EXPECT_EQ(buffer.pos_to_offset(5, 5), buffer.len_chars());
        EXPECT_EQ(buffer.is_empty(), row.text.empty());
    }
    const Buffer empty;
    EXPECT_EQ(empty.char_at(0), std::nullopt);
    EXPECT_EQ(empty.offset_to_pos(9), (Position{0, 0}));
    EXPECT_EQ(Buffer::from_str("ab\n").line(0), "ab\n");
}

// Each row edits a fresh "hello world". Offsets past the end clamp to it, and a range whose end is
// before its start removes nothing.
TEST(Buffer, OffsetEditsClamp) {
    struct Row {
        const char* name;
        void (*edit)(Buffer&);
        std::string text;
    };
    const Row rows[] = {
        {"insert past the end appends", [](Buffer& b) { b.insert(99, "!"); }, "hello world!"},
        {"insert inside", [](Buffer& b) { b.insert(5, ","); }, "hello, world"},
        {"delete backwards is nothing", [](Buffer& b) { b.delete_range(3, 1); }, "hello world"},
        {"delete past the end stops there", [](Buffer& b) { b.delete_range(5, 99); }, "hello"},
        {"delete from past the end is nothing", [](Buffer& b) { b.delete_range(50, 99); }, "hello world"},
        {"set_text", [](Buffer& b) { b.set_text("uno\r\ndos"); }, "uno\r\ndos"},
        {"replace_all", [](Buffer& b) { b.replace_all("uno\r\ndos"); }, "uno\r\ndos"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Buffer buffer = Buffer::from_str("hello world");
        row.edit(buffer);
        EXPECT_EQ(buffer.text(), row.text);
    }
    const Buffer buffer = Buffer::from_str("hello world");
    // slice clamps the same way: a backward range, or one that starts past the end, gives an empty
    // string.
    EXPECT_EQ(buffer.slice(5, 2), "");
    EXPECT_EQ(buffer.slice(2, 99), "llo world");
    EXPECT_EQ(buffer.slice(99, 100), "");
    EXPECT_EQ(buffer.char_at(4), U'o');
    EXPECT_EQ(buffer.char_at(11), std::nullopt);
}

TEST(Buffer, SetTextAndReplaceAllAgree) {
    const std::string text = "a\r\nb\rc\u2028d\n";
    Buffer set = Buffer::from_str("old"), replaced = Buffer::from_str("old");
    set.set_text(text);
    replaced.replace_all(text);
    EXPECT_EQ(set.text(), replaced.text());
    EXPECT_EQ(set.line_lens(), replaced.line_lens());
    // Worked: "a\r\n" gives 1 (CR LF left out), "b\r" gives 2 (the lone CR is counted), "c" plus
    // LS gives 2, "d\n" gives 1, and the empty line after the final LF gives 0.
    EXPECT_EQ(set.line_lens(), (std::vector<std::size_t>{1, 2, 2, 1, 0}));
}

TEST(Buffer, InvalidUtf8ComesInReplaced) {
    const std::string bad = "a\xC3\x28z\xE2\x82";  // a lead byte cut off, a truncated sequence
    // Each ill-formed run becomes one U+FFFD and the "(" after the cut-off lead byte survives,
    // leaving five characters.
    const std::string stored = "a\uFFFD(z\uFFFD";
    struct Row {
        const char* name;
        void (*fill)(Buffer&, const std::string&);
    };
    const Row rows[] = {
        {"from_str", [](Buffer& b, const std::string& t) { b = Buffer::from_str(t); }},
        {"set_text", [](Buffer& b, const std::string& t) { b.set_text(t); }},
        {"replace_all", [](Buffer& b, const std::string& t) { b.replace_all(t); }},
        {"insert", [](Buffer& b, const std::string& t) { b.insert(0, t); }},
    };
    // Every way text enters a Buffer is tried, so none of them skips the replacement.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Buffer buffer;
        row.fill(buffer, bad);
        EXPECT_EQ(buffer.text(), stored);
        EXPECT_EQ(buffer.len_chars(), 5u);
        EXPECT_EQ(buffer.char_at(1), U'\uFFFD');
    }
}

TEST(Buffer, CopyTakenBeforeEditsKeepsItsText) {
    Buffer buffer = Buffer::from_str("primera\nsegunda\n");
    // The copy is taken before the edits and must still see its three lines, the last one empty
    // after the final LF.
    const Buffer copy = buffer;
    buffer.insert(0, "cero\n");
    buffer.delete_range(10, 14);
    EXPECT_EQ(copy.text(), "primera\nsegunda\n");
    EXPECT_EQ(copy.len_lines(), 3u);
    EXPECT_NE(buffer.text(), copy.text());
}

TEST(Buffer, CurrentWordPrefix) {
    struct Row {
        const char* text;
        std::size_t line, col;
        WordPrefix expected;
    };
    const Row rows[] = {
        {"let foo_bar1", 0, 12, {4, "foo_bar1"}},
        {"let foo_bar1", 0, 3, {0, "let"}},
        {"let foo_bar1", 0, 4, {4, ""}},
        {"let foo_bar1", 0, 99, {4, "foo_bar1"}},
        {"let foo_bar1", 1, 3, {0, ""}},
        {"x = añoÜ2", 0, 9, {4, "añoÜ2"}},
        {"x = ٣٤ü", 0, 7, {4, "٣٤ü"}},  // Arabic-Indic digits
        {"f(señal)", 0, 7, {2, "señal"}},
        {"a\nuno dos\n", 1, 3, {0, "uno"}},
        {"ab\r\n", 0, 9, {0, "ab"}},  // the column stops before the CR
        {"a\rb", 0, 9, {2, ""}},      // a lone CR counts in the line
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " @" + std::to_string(row.col));
        EXPECT_EQ(Buffer::from_str(row.text).current_word_prefix(row.line, row.col), row.expected);
    }
}

// Random arguments, many past the text and some at the largest value, give
// what the clamping rules say; every offset maps to a position and back
// without ever landing between CR and LF.
TEST(Buffer, RandomArgumentsClamp) {
    // Mixes CR LF, LF followed by CR, LS followed by CR LF, a lone CR at the very end, and
    // multi-byte characters, so breaks sit right next to each other.
    const std::string text = "uno\r\ndos\n\rtrés\u2028\r\n\r\n€\vcuatro\r";
    const Buffer buffer = Buffer::from_str(text);
    const Model model{suite::decode_utf8(text)};
    const std::size_t n = model.text.size();
    const auto ends = model.break_ends();
    const auto lens = model.line_lens(ends);
    const std::size_t lines = lens.size();
    const auto start_of = [&](std::size_t line) { return line == 0 ? 0 : ends[line - 1]; };

    for (std::size_t o = 0; o <= n; ++o) {
        SCOPED_TRACE(o);
        const Position pos = buffer.offset_to_pos(o);
        EXPECT_LE(pos.col, lens[pos.line]);
        // An offset between CR and LF has no position of its own; it maps to the CR's position,
        // one offset earlier.
        EXPECT_EQ(buffer.pos_to_offset(pos), model.splits_crlf(o) ? o - 1 : o);
        EXPECT_EQ(buffer.char_to_line(o), pos.line);
    }

    std::mt19937_64 rng(0x5eed0004);
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    // Two kinds in eight give the largest size_t or a value up to two below it, which probes
    // overflow in the clamping arithmetic. The other six give a value up to limit + 3, so some
    // fall just past the end.
    auto arg = [&](std::size_t limit) {
        const std::size_t kind = rng() % 8;
        if (kind == 0) return kMax;
        if (kind == 1) return kMax - rng() % 3;
        return static_cast<std::size_t>(rng() % (limit + 4));
    };
    for (int i = 0; i < 500; ++i) {
        const std::size_t o = arg(n), e = arg(n), line = arg(lines), col = arg(12);
        SCOPED_TRACE(std::to_string(o) + " " + std::to_string(e) + " " + std::to_string(line) + " " +
                     std::to_string(col));
        // The expected values are computed from the arguments clamped to the text's length and
        // line count.
        const std::size_t oc = std::min(o, n), ec = std::min(e, n), lc = std::min(line, lines);
        EXPECT_EQ(buffer.char_to_byte(o), testing::utf8(model.text.substr(0, oc)).size());
        EXPECT_EQ(buffer.line_to_char(line), lc == lines ? n : start_of(lc));
        EXPECT_EQ(buffer.line_to_byte(line),
                  testing::utf8(model.text.substr(0, buffer.line_to_char(line))).size());
        EXPECT_EQ(buffer.slice(o, e), testing::utf8(model.text.substr(oc, oc < ec ? ec - oc : 0)));
        EXPECT_EQ(buffer.char_at(o), o < n ? std::optional<char32_t>(model.text[o]) : std::nullopt);
        EXPECT_EQ(buffer.line_len_chars(line), line < lines ? lens[line] : 0);
        // A line past the last clamps to the last line, and the column clamps to that line's
        // length.
        const std::size_t last = std::min(line, lines - 1);
        EXPECT_EQ(buffer.pos_to_offset(line, col), start_of(last) + std::min(col, lens[last]));
        EXPECT_EQ(buffer.offset_to_pos(o), buffer.offset_to_pos(oc));

        Buffer edited = buffer;
        Model expected = model;
        if (i % 2 == 0) {
            edited.insert(o, "ü");
            expected.text.insert(oc, U"ü");
        } else {
            edited.delete_range(o, e);
            // When the start is past the end, or is not below the clamped end, the model stays
            // unchanged, which is the rule delete_range must match.
            if (o < ec) expected.text.erase(o, ec - o);
        }
        EXPECT_EQ(edited.text(), testing::utf8(expected.text));
    }
}

}  // namespace
}  // namespace vossmer::editor
