#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "key_test_support.hpp"
#include "suite-base/utf8.hpp"
#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {
namespace {

std::string encode(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text)
        suite::append_utf8(out, c);
    return out;
}

Cursor caret_at(const Buffer& buffer, std::size_t offset) {
    const Position at = buffer.offset_to_pos(offset);
    return Cursor{.anchor = std::nullopt, .line = at.line, .col = at.col, .preferred_col = at.col};
}

std::vector<std::size_t> caret_offsets(const EditorState& state) {
    std::vector<std::size_t> offsets;
    for (const Cursor& c : state.all_cursors())
        offsets.push_back(state.buffer.pos_to_offset(c.caret()));
    return offsets;
}

// What one key does at every original caret at once, on a plain text.
struct Model {
    std::u32string text;
    std::vector<std::size_t> carets;  // the primary first

    void insert(const std::u32string& piece) {
        std::vector<std::size_t> sorted = carets;
        std::ranges::sort(sorted);
        std::u32string out;
        std::size_t from = 0;
        for (const std::size_t p : sorted) {
            out += text.substr(from, p - from) + piece;
            from = p;
        }
        out += text.substr(from);
        for (std::size_t& p : carets)
            p += piece.size() *
                 static_cast<std::size_t>(std::ranges::count_if(sorted, [&](auto q) { return q <= p; }));
        text = out;
    }
    // Removes the character at caret + `at` (-1 before it, 0 after it) for
    // every caret where there is one.
    void erase(int at) {
        std::set<std::size_t> gone;
        for (const std::size_t p : carets) {
            if (at < 0 && p > 0) gone.insert(p - 1);
            if (at == 0 && p < text.size()) gone.insert(p);
        }
        std::u32string out;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!gone.contains(i)) out += text[i];
        for (std::size_t& p : carets)
            p -= static_cast<std::size_t>(std::ranges::count_if(gone, [&](auto q) { return q < p; }));
        text = out;
    }
};

using namespace testing;
using input::NamedKey;

struct KeyTest {
    input::KeyEvent key;
    void (*model)(Model&);
};

TEST(MultiCursor, EveryCaretEditsItsOwnTextAsAModelThatEditsEveryPositionAtOnce) {
    std::mt19937 rng(38);
    const std::u32string alphabet = U"ab\u00e9\u4e2d\n";
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::u32string text;
        for (int i = std::uniform_int_distribution(0, 30)(rng); i > 0; --i)
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        EditorState state;
        state.set_text(encode(text));
        std::vector<std::size_t> offsets(std::uniform_int_distribution(1, 6)(rng));
        for (std::size_t& p : offsets)
            p = std::uniform_int_distribution<std::size_t>(0, text.size())(rng);
        state.cursor = caret_at(state.buffer, offsets[0]);
        for (std::size_t i = 1; i < offsets.size(); ++i)
            state.extra_cursors.push_back(caret_at(state.buffer, offsets[i]));
        state.dedupe_cursors();

        for (int key = 0; key < 6; ++key) {
            Model model{text, caret_offsets(state)};
            const int which = std::uniform_int_distribution(0, 4)(rng);
            SCOPED_TRACE("key " + std::to_string(which));
            const KeyTest keys[] = {
                {typed("x"), [](Model& m) { m.insert(U"x"); }},
                {typed("\u00f1\u4e2d"), [](Model& m) { m.insert(U"\u00f1\u4e2d"); }},
                {named(NamedKey::Backspace), [](Model& m) { m.erase(-1); }},
                {named(NamedKey::Delete), [](Model& m) { m.erase(0); }},
                {named(NamedKey::Enter), [](Model& m) { m.insert(U"\n"); }},
            };
            state.apply_key(keys[which].key);
            keys[which].model(model);
            ASSERT_EQ(state.text(), encode(model.text));
            const std::vector<std::size_t> carets = caret_offsets(state);
            EXPECT_EQ(carets[0], model.carets[0]) << "the primary caret";
            EXPECT_EQ(std::set(carets.begin(), carets.end()),
                      std::set(model.carets.begin(), model.carets.end()));
            EXPECT_EQ(std::set(carets.begin(), carets.end()).size(), carets.size()) << "deduplicated";
            text = model.text;
        }
    }
}

TEST(MultiCursor, EditsRunFromTheEndAndEachIsAnUndoEntry) {
    EditorState state;
    state.set_text("one\ntwo\nthree");
    state.set_caret_at(1, 1);
    state.add_cursor_at(2, 0);
    state.add_cursor_at(0, 3);
    ASSERT_TRUE(state.apply_edit_all_co("X", Coalesce::yes));
    EXPECT_EQ(state.text(), "oneX\ntXwo\nXthree");
    ASSERT_EQ(state.undo.undo_len(), 3u) << "with extra cursors even a merging insert stays apart";
    EXPECT_EQ(state.undo.undo_entry(0).pos, 8u);
    EXPECT_EQ(state.undo.undo_entry(1).pos, 5u);
    EXPECT_EQ(state.undo.undo_entry(2).pos, 3u);
    ASSERT_EQ(state.pending_edits.size(), 3u);
    EXPECT_EQ(state.pending_edits[0].start_byte, 8u);
    EXPECT_EQ(state.pending_edits[2].start_byte, 3u);

    Cursor primary = state.cursor;
    ASSERT_TRUE(state.undo.undo(state.buffer, primary));
    EXPECT_EQ(state.buffer.text(), "one\ntXwo\nXthree") << "one undo reverts the edit pushed last";
    EXPECT_EQ(primary.caret(), (Position{0, 3}));
}

TEST(MultiCursor, DedupeKeepsThePrimaryAndTheFirstOfEachCaret) {
    EditorState state;
    state.set_text("abcdef");
    state.cursor = Cursor{.anchor = Position{0, 0}, .line = 0, .col = 1, .preferred_col = 1};
    const Cursor at2{.anchor = Position{0, 5}, .line = 0, .col = 2, .preferred_col = 2};
    const Cursor at4{.anchor = std::nullopt, .line = 0, .col = 4, .preferred_col = 0};
    state.extra_cursors = {caret_at(state.buffer, 1), at2, at4, caret_at(state.buffer, 2), at2};
    state.dedupe_cursors();
    EXPECT_EQ(state.extra_cursors, (std::vector<Cursor>{at2, at4}));
}

TEST(MultiCursor, AddCursorAtClampsAndSkipsTakenCarets) {
    EditorState state;
    state.set_text("ab\ncdef");
    state.set_caret_at(0, 0);
    state.add_cursor_at(0, 0);
    EXPECT_TRUE(state.extra_cursors.empty());
    state.add_cursor_at(9, 9);
    state.add_cursor_at(1, 4);
    state.add_cursor_at(0, 7);
    ASSERT_EQ(state.extra_cursors.size(), 2u);
    EXPECT_EQ(state.extra_cursors[0],
              (Cursor{.anchor = std::nullopt, .line = 1, .col = 4, .preferred_col = 4}));
    EXPECT_EQ(state.extra_cursors[1].caret(), (Position{0, 2}));

    state.select_all();
    EXPECT_TRUE(state.extra_cursors.empty());
    EXPECT_EQ(state.cursor, (Cursor{.anchor = Position{0, 0}, .line = 1, .col = 4, .preferred_col = 4}));
}

TEST(MultiCursor, MovesRunAtEveryCursorAndMerge) {
    EditorState state;
    state.set_text("ab\ncd");
    state.set_caret_at(0, 1);
    state.add_cursor_at(0, 2);
    state.add_cursor_at(1, 2);
    state.apply_move_all([](const EditorState& s, Cursor& c, Extend e) { c.move_end(s.buffer, e); },
                         Extend::yes);
    ASSERT_EQ(state.extra_cursors.size(), 1u);
    EXPECT_EQ(state.cursor.anchor, (Position{0, 1}));
    EXPECT_EQ(state.cursor.caret(), (Position{0, 2}));
    EXPECT_EQ(state.extra_cursors[0].caret(), (Position{1, 2}));
}

TEST(MultiCursor, InsertPairPutsTheCaretBetweenAndQueuesItsRecord) {
    EditorState state;
    state.set_text("a\u00e9");
    state.set_caret_at(0, 1);
    state.insert_pair(U'[', U']');
    EXPECT_EQ(state.text(), "a[]\u00e9");
    EXPECT_EQ(state.cursor, (Cursor{.anchor = std::nullopt, .line = 0, .col = 2, .preferred_col = 2}));
    ASSERT_EQ(state.undo.undo_len(), 1u);
    EXPECT_EQ(state.undo.undo_entry(0).inserted, "[]");
    ASSERT_EQ(state.pending_edits.size(), 1u);
    EXPECT_EQ(state.pending_edits[0].new_end_byte, 3u);
    state.apply_edit_all_co("x", Coalesce::yes);
    EXPECT_EQ(state.undo.undo_len(), 2u) << "a pair never takes a merge";
}

}  // namespace
}  // namespace vossmer::editor
