/*
 * Checks multi-cursor editing in EditorState against two plain-string models. Model applies a key
 * at every caret at once on the original text. SequentialModel applies it caret by caret from the
 * largest offset down, handling CR LF. Random rounds compare text and caret offsets after typing,
 * Backspace, Delete and Enter, and the second model also checks that undo and redo restore the
 * whole step. Smaller tests pin carets merging at one offset, dedupe order, add_cursor_at
 * clamping, moves at every cursor, edit order with one undo entry per cursor, and insert_pair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

#include "key_test_support.hpp"
#include "suite-base/utf8.hpp"
#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {
namespace {

// Encodes code points as UTF-8, so a model's character-indexed text can be compared with the
// editor's text.
std::string encode(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text)
        suite::append_utf8(out, c);
    return out;
}

// A caret with no selection at a buffer offset, with preferred_col equal to col.
Cursor caret_at(const Buffer& buffer, std::size_t offset) {
    const Position at = buffer.offset_to_pos(offset);
    return Cursor{.anchor = std::nullopt, .line = at.line, .col = at.col, .preferred_col = at.col};
}

// Offsets in all_cursors order; the models index their u32 text with these offsets directly, and
// index 0 is checked as the primary.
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

    // Inserts piece before every caret in the original text at once. Each caret moves by the piece
    // size once for every caret at or before it, itself included. Carets 0 and 1 on "ab" with "x"
    // give "xaxb" and carets 1 and 3.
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
        // A set, so two carets sharing a neighbour erase it only once.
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

// Pairs a key event with the model operation its result must match.
struct KeyTest {
    input::KeyEvent key;
    void (*model)(Model&);
};

// Random texts of up to 30 characters over ASCII, two- and three-byte characters and LF, with 1 to
// 6 carets deduped. Six random keys per round are each compared with Model applied at every caret
// at once.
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
        // Deduped before the first model is built, so Model never sees two carets at one offset.
        state.dedupe_cursors();

        for (int key = 0; key < 6; ++key) {
            // Rebuilt from the editor's carets before every key, so each key is judged on its own
            // from the state the previous one left.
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
            // The primary must match exactly; the extras are compared only as a set, so their
            // order is not pinned.
            EXPECT_EQ(std::set(carets.begin(), carets.end()),
                      std::set(model.carets.begin(), model.carets.end()));
            EXPECT_EQ(std::set(carets.begin(), carets.end()).size(), carets.size()) << "deduplicated";
            // The model's text becomes the base for the next key's model.
            text = model.text;
        }
    }
}

TEST(MultiCursor, CaretsAtOneOffsetAfterALoneBreakAreOneCaret) {
    // (0, 2) and (1, 0) of "a\r\r" are both offset 2; (1, 1) and (2, 0) offset 3.
    EditorState typing;
    typing.set_text("a\r\r");
    typing.add_cursor_at(1, 1);
    EXPECT_TRUE(typing.extra_cursors.empty()) << "the caret at the end is there already";
    // The two positions act as one caret, so only one x goes in.
    typing.apply_key(typed("x"));
    EXPECT_EQ(typing.text(), "a\r\rx");

    EditorState deleting;
    deleting.set_text("a\r\r");
    deleting.add_cursor_at(1, 1);
    // Only one CR goes, so the positions again delete as one caret.
    deleting.apply_key(named(NamedKey::Backspace));
    EXPECT_EQ(deleting.text(), "a\r");

    // Set directly, the carets merge before the edit runs.
    for (const char* text : {"a\rb", "a\u2028b", "a\u0085b", "a\vb"}) {
        SCOPED_TRACE(text);
        EditorState state;
        state.set_text(text);
        state.cursor = Cursor{.anchor = std::nullopt, .line = 0, .col = 2, .preferred_col = 2};
        state.extra_cursors = {Cursor{.anchor = std::nullopt, .line = 1, .col = 0, .preferred_col = 0}};
        state.apply_key(typed("x"));
        // (0, 2) and (1, 0) both sit just after the break, so they merge and a single x goes
        // before the last character: "a\rb" becomes "a\rxb".
        EXPECT_EQ(state.text(), std::string(text).insert(std::string(text).size() - 1, "x"));
        EXPECT_TRUE(state.extra_cursors.empty());
    }
}

TEST(MultiCursor, UndoAndRedoTakeTheWholeStepAndPutBackEveryCaret) {
    EditorState state;
    state.set_text("abc");
    state.add_cursor_at(0, 1);
    state.apply_key(typed("x"));
    ASSERT_EQ(state.text(), "axbcx");
    ASSERT_EQ(state.apply_key(chr("z", kCtrl)), KeyOutcome::Edited);
    EXPECT_EQ(state.text(), "abc");
    // Undo puts back both carets in primary-first order: the primary at 3 and the extra at 1, so
    // the next key types at both again, giving "aybcy".
    EXPECT_EQ(caret_offsets(state), (std::vector<std::size_t>{3, 1}));
    state.apply_key(typed("y"));
    EXPECT_EQ(state.text(), "aybcy");

    EditorState deleting;
    deleting.set_text("abc");
    deleting.add_cursor_at(0, 1);
    deleting.apply_key(named(NamedKey::Backspace));
    ASSERT_EQ(deleting.text(), "b");
    deleting.apply_key(chr("z", kCtrl));
    EXPECT_EQ(deleting.text(), "abc");
    EXPECT_EQ(caret_offsets(deleting), (std::vector<std::size_t>{3, 1}));
    deleting.apply_key(chr("y", kCtrl));
    EXPECT_EQ(deleting.text(), "b");
    // Redo puts the carets back where Backspace left them, at 1 and 0.
    EXPECT_EQ(caret_offsets(deleting), (std::vector<std::size_t>{1, 0}));
    deleting.apply_key(typed("y"));
    EXPECT_EQ(deleting.text(), "yby");
}

// One key at every caret as the editor applies it: from the largest offset to
// the smallest on the text as the later edits left it, a caret between a CR
// and its LF standing before the CR, Backspace and Delete taking a CR LF
// whole. Carets already edited move by each later change at or before them.
struct SequentialModel {
    std::u32string text;
    std::vector<std::size_t> carets;  // the primary first

    // A caret between a CR and its LF counts as standing before the CR: offset 2 of "a\r\nb"
    // becomes 1.
    std::size_t normal(std::size_t p) const {
        return p > 0 && p < text.size() && text[p - 1] == U'\r' && text[p] == U'\n' ? p - 1 : p;
    }
    bool crlf_at(std::size_t p) const {
        return p + 1 < text.size() && text[p] == U'\r' && text[p + 1] == U'\n';
    }

    // `op` edits at one caret and answers (start, removed, inserted) or
    // nothing, leaving the caret where it ends.
    template <typename Op>
    void each_caret(Op op) {
        // Deduped first, so no two carets edit at one offset.
        dedupe();
        std::vector<std::size_t> order(carets.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Largest offset first, so each edit leaves the text before it unchanged for the carets
        // still to run.
        std::ranges::stable_sort(order, [&](auto a, auto b) { return carets[a] > carets[b]; });
        std::vector<std::size_t> done;
        for (const std::size_t i : order) {
            std::size_t& caret = carets[i];
            caret = normal(caret);
            if (const auto edit = op(caret)) {
                const auto [start, removed, inserted] = *edit;
                // Carets already done lie at or after this edit; each one at or past the end of
                // the removed range moves by the size change. Inserting "x" at 3 moves a done
                // caret at 5 to 6.
                for (const std::size_t j : done)
                    if (carets[j] >= start + removed) carets[j] = carets[j] + inserted - removed;
            }
            done.push_back(i);
        }
        // Normalised again, because a deletion can bring a CR and an LF together around a caret.
        for (std::size_t& p : carets)
            p = normal(p);
        // erase_if keeps the first of equal offsets, so carets that met collapse onto the one
        // earlier in primary-first order.
        dedupe();
    }
    void dedupe() {
        std::set<std::size_t> seen;
        std::erase_if(carets, [&](std::size_t p) { return !seen.insert(p).second; });
    }

    using Edit = std::optional<std::tuple<std::size_t, std::size_t, std::size_t>>;
    void insert(const std::u32string& piece) {
        each_caret([&](std::size_t& p) -> Edit {
            text.insert(p, piece);
            p += piece.size();
            return std::tuple{p - piece.size(), std::size_t{0}, piece.size()};
        });
    }
    void backspace() {
        each_caret([&](std::size_t& p) -> Edit {
            if (p == 0) return std::nullopt;
            // Backspace takes a CR LF just before the caret whole; otherwise it takes one
            // character.
            const std::size_t n = p >= 2 && crlf_at(p - 2) ? 2 : 1;
            text.erase(p - n, n);
            p -= n;
            return std::tuple{p, n, std::size_t{0}};
        });
    }
    void del() {
        each_caret([&](std::size_t& p) -> Edit {
            if (p == text.size()) return std::nullopt;
            // Delete likewise takes a CR LF at the caret whole.
            const std::size_t n = crlf_at(p) ? 2 : 1;
            text.erase(p, n);
            return std::tuple{p, n, std::size_t{0}};
        });
    }
};

// Texts mix lone CR, LF, CR LF, LS and NEL, with a primary plus up to five carets. Each key is
// compared with SequentialModel, carets in exact order. Each edited key must then undo to the
// prior text and carets, and redo to the result.
TEST(MultiCursor, KeysOverEveryLineBreakAgreeWithAPlainStringAndUndoPutsAllBack) {
    std::mt19937 rng(67);
    const std::u32string alphabet = U"ab\r\r\n\n\u2028\u0085";
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    int steps = 0;
    // Rounds continue until 3000 keys have run, however many rounds that takes.
    for (int round = 0; steps < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::u32string text;
        for (std::size_t i = pick(24); i > 0; --i) {
            text += alphabet[pick(alphabet.size() - 1)];
            // An explicit CR LF follows a character one time in six, so CR LF pairs appear beside
            // lone CRs and LFs.
            if (pick(5) == 0) text += U"\r\n";
        }
        EditorState state;
        state.set_text(encode(text));
        state.cursor = caret_at(state.buffer, pick(text.size()));
        for (std::size_t i = pick(5); i > 0; --i)
            state.extra_cursors.push_back(caret_at(state.buffer, pick(text.size())));
        for (int key = 0; key < 10; ++key, ++steps) {
            // Deduped here so carets_before matches the carets undo must restore.
            state.dedupe_cursors();
            SequentialModel model{text, caret_offsets(state)};
            const std::vector<std::size_t> carets_before = model.carets;
            const std::size_t which = pick(4);
            // Control and non-ASCII characters are shown as decimal codes, so the trace stays
            // readable.
            std::string shown;
            for (const char32_t c : text)
                shown += c < 0x20 || c > 0x7e ? "<" + std::to_string(static_cast<unsigned>(c)) + ">"
                                              : std::string(1, static_cast<char>(c));
            SCOPED_TRACE("step " + std::to_string(steps) + " key " + std::to_string(which) + " on " + shown);
            const input::KeyEvent keys[] = {typed("x"), typed("\u00e9\u4e2d"), named(NamedKey::Backspace),
                                            named(NamedKey::Delete), named(NamedKey::Enter)};
            // Cleared so a typed key cannot merge into the previous key's entry; one undo must
            // then return exactly to text.
            state.undo.clear();
            const bool edited = state.apply_key(keys[which]) == KeyOutcome::Edited;
            switch (which) {
                case 0:
                    model.insert(U"x");
                    break;
                case 1:
                    model.insert(U"\u00e9\u4e2d");
                    break;
                case 2:
                    model.backspace();
                    break;
                case 3:
                    model.del();
                    break;
                default:
                    model.insert(U"\n");
                    break;
            }
            ASSERT_EQ(state.text(), encode(model.text));
            const std::vector<std::size_t> after = caret_offsets(state);
            ASSERT_EQ(after, model.carets) << "every caret, the primary first";
            // A key that changed nothing leaves nothing to undo; its model text carries forward.
            if (!edited) {
                text = model.text;
                continue;
            }

            ASSERT_EQ(state.apply_key(chr("z", kCtrl)), KeyOutcome::Edited);
            ASSERT_EQ(state.text(), encode(text)) << "undo";
            ASSERT_EQ(caret_offsets(state), carets_before) << "undo";
            ASSERT_EQ(state.apply_key(chr("y", kCtrl)), KeyOutcome::Edited);
            ASSERT_EQ(state.text(), encode(model.text)) << "redo";
            ASSERT_EQ(caret_offsets(state), after) << "redo";
            text = model.text;
        }
    }
}

// apply_edit_all_co inserts from the largest offset down. In "one\ntwo\nthree", carets (2, 0), (1,
// 1) and (0, 3) are offsets 8, 5 and 3, and the entries and records are queued in that order.
// Coalesce::yes still keeps the three entries apart.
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
    // Calling undo on the undo stack directly reverts just the entry pushed last, at offset 3, and
    // moves the given cursor there; command + z reverts the whole key.
    ASSERT_TRUE(state.undo.undo(state.buffer, primary));
    EXPECT_EQ(state.buffer.text(), "one\ntXwo\nXthree") << "one undo reverts the edit pushed last";
    EXPECT_EQ(primary.caret(), (Position{0, 3}));
}

// The primary sits at column 1. The extra at offset 1 matches it and is dropped; the extra at
// offset 2 and the second at2 repeat at2 and are dropped, though the first differs in anchor. Only
// the caret position decides, and survivors keep their order.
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

// add_cursor_at clamps into the text: (9, 9) becomes (1, 4), the end of the last line, with
// preferred_col 4, and (0, 7) becomes (0, 2). A caret already taken, whether by the primary or an
// extra, adds nothing, as (0, 0) and then (1, 4) show. select_all drops the extras and selects
// from (0, 0) to the end.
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

// Moving to the line end with Extend::yes at every cursor: carets (0, 1) and (0, 2) both reach (0,
// 2) and merge into the primary, which keeps its anchor at (0, 1), while (1, 2) stays as the one
// extra.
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
