#include "vossmer-text-editor-core/nucleo.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model.hpp"

namespace vossmer::editor {
namespace {

using testing::expect_iteration;
using testing::expect_matches;
using testing::Model;

TEST(Nucleo, EachBreakKindEndsALine) {
    struct Row {
        const char* name;
        std::u32string brk;
    };
    const Row rows[] = {{"LF", U"\n"},      {"VT", U"\v"},      {"FF", U"\f"},     {"CR", U"\r"},
                        {"CR LF", U"\r\n"}, {"NEL", U"\u0085"}, {"LS", U"\u2028"}, {"PS", U"\u2029"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Model model{U"ab" + row.brk + U"c" + row.brk};
        const Nucleo rope = Nucleo::from_str(testing::utf8(model.text));
        EXPECT_EQ(rope.len_lines(), 3u);
        expect_matches(rope, model);
        expect_iteration(rope, model, 1);
    }
}

TEST(Nucleo, EmptyText) {
    const Nucleo rope;
    expect_matches(rope, Model{});
    expect_iteration(rope, Model{}, 0);
    EXPECT_EQ(rope.line_lens(), (std::vector<std::size_t>{0}));
}

// A copy shares everything until one side is edited; neither sees the other's
// edits afterwards, however large the text.
TEST(Nucleo, CopiesKeepTheirText) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "línea " + std::to_string(i) + "\r\n";
    Nucleo original = Nucleo::from_str(text);
    const Nucleo copy = original;
    original.insert(5, "X");
    original.remove(100, 90000);
    Nucleo second = copy;
    second.insert(second.len_chars(), "fin");
    EXPECT_EQ(copy.text(), text);
    EXPECT_EQ(second.text(), text + "fin");
    EXPECT_EQ(original.len_chars(), text.size() - 89900 + 1 - 20000);  // í is one character
}

// Cuts the text so that leaf boundaries fall where the test wants them; fails
// loudly when the rope's cutting changed, instead of testing nothing.
std::size_t boundary_after(const Nucleo& rope, std::size_t chunk) {
    std::size_t bytes = 0;
    const auto chunks = rope.chunks();
    for (std::size_t i = 0; i <= chunk && i < chunks.size(); ++i)
        bytes += chunks[i].size();
    return bytes;
}

// A CR LF pair whose halves lie in two chunks is one break, whether an insert
// makes it or a removal; an insert between the halves splits it again.
TEST(Nucleo, CrLfAcrossAChunkBoundary) {
    // 1800 ASCII bytes are cut into two chunks of 900; the first ends with CR.
    constexpr std::size_t h = 900;
    Model model{std::u32string(h - 1, U'a') + U"\r" + std::u32string(h, U'b')};
    Nucleo rope = Nucleo::from_str(testing::utf8(model.text));
    ASSERT_EQ(boundary_after(rope, 0), h);
    // Remove the second chunk and insert an LF followed by letters at the end:
    // too much for the first chunk, so the 1800 bytes are cut at the CR again.
    rope.remove(h, 2 * h);
    model.text.erase(h);
    const std::u32string tail = U"\n" + std::u32string(h - 1, U'c');
    rope.insert(h, testing::utf8(tail));
    model.text += tail;
    ASSERT_EQ(rope.chunks().size(), 2u);
    ASSERT_EQ(rope.chunks()[0].back(), '\r');
    ASSERT_EQ(rope.chunks()[1].front(), '\n');
    EXPECT_EQ(rope.len_lines(), 2u);
    EXPECT_TRUE(rope.splits_crlf(h));
    expect_matches(rope, model);
    expect_iteration(rope, model, h);

    // A letter between the halves (it goes to the end of the first chunk):
    // two breaks.
    rope.insert(h, "x");
    model.text.insert(h, U"x");
    EXPECT_EQ(rope.len_lines(), 3u);
    expect_matches(rope, model);
    // Removing it joins them again across the boundary.
    rope.remove(h, h + 1);
    model.text.erase(h, 1);
    ASSERT_EQ(rope.chunks()[0].back(), '\r');
    EXPECT_EQ(rope.len_lines(), 2u);
    expect_matches(rope, model);
    // Removing the LF leaves a lone CR at the chunk's end.
    rope.remove(h, h + 1);
    model.text.erase(h, 1);
    EXPECT_EQ(rope.len_lines(), 2u);
    expect_matches(rope, model);
}

TEST(Nucleo, InvalidUtf8IsReplacedPerIllFormedSequence) {
    struct Row {
        const char* name;
        std::string in;
        std::u32string stored;
    };
    const Row rows[] = {
        {"stray continuation bytes", "a\x80\x80z", U"a\uFFFD\uFFFDz"},
        {"truncated three-byte sequence", "a\xE2\x82z", U"a\uFFFDz"},
        {"overlong form", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"cut at the end", "ok\xF0\x9F\x98", U"ok\uFFFD"},
        {"lone CR byte stays a break", "\r\xFF", U"\r\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expect_matches(Nucleo::from_str(row.in), Model{row.stored});
        Nucleo rope = Nucleo::from_str("<>");
        rope.insert(1, row.in);
        expect_matches(rope, Model{U"<" + row.stored + U">"});
    }
}

}  // namespace
}  // namespace vossmer::editor
