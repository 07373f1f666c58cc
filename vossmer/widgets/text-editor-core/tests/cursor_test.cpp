/*
 * Drives Cursor's moves over Buffers through tables: character, word, line, page and document
 * moves, Home's toggle between the first non-blank and column 0, Extend selections, and word and
 * paragraph selection. A Cursor is compared whole, as anchor, line, col and preferred column, so
 * each row also pins whether a move keeps or resets the preferred column. A randomized test checks
 * that Left and Right step through every kind of line break one place per press.
 */
#include "vossmer-text-editor-core/cursor.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vossmer::editor {
namespace {

// Builds a cursor with no anchor, hence no selection, and with the given preferred column.
Cursor at(std::size_t line, std::size_t col, std::size_t preferred) {
    return {std::nullopt, line, col, preferred};
}

using Move = void (Cursor::*)(const Buffer&, Extend);

// Each row: the text, the cursor before, the move and the cursor after.
TEST(Cursor, MovesTable) {
    struct Row {
        const char* name;
        std::string text;
        Cursor from;
        Move move;
        Cursor to;
    };
    const Row rows[] = {
        {"left at start stays", "ab", at(0, 0, 0), &Cursor::move_left, at(0, 0, 0)},
        {"left inside", "ab", at(0, 2, 2), &Cursor::move_left, at(0, 1, 1)},
        {"left from col 0 to line end", "abc\nd", at(1, 0, 0), &Cursor::move_left, at(0, 3, 3)},
        {"left from col 0 lands before CR LF", "abc\r\nd", at(1, 0, 0), &Cursor::move_left, at(0, 3, 3)},
        {"right at end stays", "ab", at(0, 2, 2), &Cursor::move_right, at(0, 2, 2)},
        {"right at line end to next line", "ab\ncd", at(0, 2, 2), &Cursor::move_right, at(1, 0, 0)},
        {"right at CR LF line end", "ab\r\ncd", at(0, 2, 2), &Cursor::move_right, at(1, 0, 0)},
        {"right over multi-byte", "ñé", at(0, 0, 0), &Cursor::move_right, at(0, 1, 1)},
        {"right onto a lone CR's end", "a\rb", at(0, 1, 1), &Cursor::move_right, at(0, 2, 2)},
        {"right past a lone CR's end", "a\rb", at(0, 2, 2), &Cursor::move_right, at(1, 1, 1)},
        {"right past a NEL's end", "a\u0085b", at(0, 2, 2), &Cursor::move_right, at(1, 1, 1)},
        {"right past a lone CR onto an LS line", "\r\u2028", at(0, 1, 1), &Cursor::move_right, at(1, 1, 1)},
        {"right past a lone CR at the end stays", "a\r\r", at(1, 1, 1), &Cursor::move_right, at(2, 0, 0)},
        {"left from after a lone CR", "a\rb", at(1, 0, 0), &Cursor::move_left, at(0, 1, 1)},
        {"left from after an LS", "a\u2028b", at(1, 0, 0), &Cursor::move_left, at(0, 1, 1)},
        {"left from after two lone CRs", "a\r\r", at(2, 0, 0), &Cursor::move_left, at(1, 0, 0)},
        {"left from a lone CR's end", "a\rb", at(0, 2, 2), &Cursor::move_left, at(0, 1, 1)},
        {"up keeps preferred", "ab\nabcdefghijkl", at(1, 10, 10), &Cursor::move_up, at(0, 2, 10)},
        {"up on line 0 to col 0", "abc", at(0, 2, 7), &Cursor::move_up, at(0, 0, 7)},
        {"down on last line to end", "abcd", at(0, 1, 1), &Cursor::move_down, at(0, 4, 1)},
        {"down through a short line", "0123456789ab\nabc\n0123456789abcdefghij", at(0, 10, 10),
         &Cursor::move_down, at(1, 3, 10)},
        {"down back to preferred", "0123456789ab\nabc\n0123456789abcdefghij", at(1, 3, 10),
         &Cursor::move_down, at(2, 10, 10)},
        {"end", "abc\r\nd", at(0, 1, 1), &Cursor::move_end, at(0, 3, 3)},
        {"end past the last line", "abc", at(5, 1, 1), &Cursor::move_end, at(5, 0, 0)},
        {"doc start", "ab\ncd", at(1, 2, 2), &Cursor::move_doc_start, at(0, 0, 0)},
        {"doc end", "ab\ncde", at(0, 0, 0), &Cursor::move_doc_end, at(1, 3, 3)},
        {"doc end after final LF", "ab\n", at(0, 0, 0), &Cursor::move_doc_end, at(1, 0, 0)},
        {"home to first non-blank", "    text", at(0, 8, 8), &Cursor::move_home, at(0, 4, 4)},
        {"home from first non-blank to 0", "    text", at(0, 4, 4), &Cursor::move_home, at(0, 0, 0)},
        {"home from 0 to first non-blank", "    text", at(0, 0, 0), &Cursor::move_home, at(0, 4, 4)},
        {"home on blank line to its end", "   ", at(0, 0, 0), &Cursor::move_home, at(0, 3, 3)},
        {"home on blank line back to 0", "   ", at(0, 3, 3), &Cursor::move_home, at(0, 0, 0)},
        {"home on blank CR LF line", "   \r\nx", at(0, 0, 0), &Cursor::move_home, at(0, 3, 3)},
        {"home on empty line", "a\n\nb", at(1, 0, 0), &Cursor::move_home, at(1, 0, 0)},
        {"home counts tabs and NBSP", "\t\u00a0x", at(0, 3, 3), &Cursor::move_home, at(0, 2, 2)},
        {"word right to next word", "foo   bar", at(0, 0, 0), &Cursor::move_word_right, at(0, 6, 6)},
        {"word left from end", "foo   bar", at(0, 9, 9), &Cursor::move_word_left, at(0, 6, 6)},
        {"word right skips punctuation", "a, b", at(0, 1, 1), &Cursor::move_word_right, at(0, 3, 3)},
        {"word keeps _ digits accents", "x_1ñé é", at(0, 0, 0), &Cursor::move_word_right, at(0, 6, 6)},
        {"word left keeps _ digits accents", "a x_1ñé", at(0, 7, 7), &Cursor::move_word_left, at(0, 2, 2)},
        {"word left at line start stays", "ab\ncd", at(1, 0, 0), &Cursor::move_word_left, at(1, 0, 0)},
        {"word right at line end stays", "ab\ncd", at(0, 2, 2), &Cursor::move_word_right, at(0, 2, 2)},
        {"word right at CR LF line end stays", "ab\r\ncd", at(0, 2, 2), &Cursor::move_word_right,
         at(0, 2, 2)},
        {"word right stops before CR LF", "ab  \r\ncd", at(0, 0, 0), &Cursor::move_word_right, at(0, 4, 4)},
        {"word left stops at line start", "ab\n  cd", at(1, 2, 2), &Cursor::move_word_left, at(1, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Buffer buffer = Buffer::from_str(row.text);
        Cursor cursor = row.from;
        (cursor.*row.move)(buffer, Extend::no);
        EXPECT_EQ(cursor, row.to);
    }
}

// Over texts of every line break, each Right moves the caret one character
// on (a CR LF pair as one) up to the end, and each Left one back to the start:
// no press is spent where a line's end and the next line's start are one.
TEST(Cursor, LeftAndRightMoveOnePlaceOverEveryLineBreak) {
    // The pieces cover every break kind plus a letter and a two-byte character, so random texts
    // pair breaks such as CR followed by LF or by LS.
    static const char* const kPieces[] = {"a",      "\r",     "\n", "\r\n", "\u0085",
                                          "\u2028", "\u2029", "\v", "\f",   "é"};
    std::mt19937 rng(67);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Zero to eleven pieces, so the empty text is tried as well.
        for (std::size_t i = rng() % 12; i > 0; --i)
            text += kPieces[rng() % std::size(kPieces)];
        SCOPED_TRACE(::testing::PrintToString(text));
        const Buffer buffer = Buffer::from_str(text);
        // The offsets a caret can rest at: all but the one inside a CR LF.
        std::vector<std::size_t> places;
        // Example: for "a\r\n" the offsets 0 to 3 give places {0, 1, 3}; offset 2, between CR and
        // LF, is skipped.
        for (std::size_t o = 0; o <= buffer.len_chars(); ++o)
            if (o == 0 || buffer.char_at(o - 1) != U'\r' || buffer.char_at(o) != U'\n') places.push_back(o);
        Cursor cursor;
        // places.size() - 1 presses must each land on the next place. ASSERT ends the round at the
        // first miss, so later presses don't pile up failures.
        for (std::size_t i = 1; i < places.size(); ++i) {
            cursor.move_right(buffer, Extend::no);
            ASSERT_EQ(buffer.pos_to_offset(cursor.caret()), places[i]) << "right press " << i;
        }
        // One extra press at the end must leave the caret where it is.
        cursor.move_right(buffer, Extend::no);
        EXPECT_EQ(buffer.pos_to_offset(cursor.caret()), places.back()) << "right at the end";
        for (std::size_t i = places.size() - 1; i > 0; --i) {
            cursor.move_left(buffer, Extend::no);
            ASSERT_EQ(buffer.pos_to_offset(cursor.caret()), places[i - 1]) << "left press " << i;
        }
        cursor.move_left(buffer, Extend::no);
        EXPECT_EQ(cursor.caret(), (Position{0, 0})) << "left at the start";
    }
}

TEST(Cursor, PagesSaturate) {
    const Buffer buffer = Buffer::from_str("a\nbb\nccc\ndddd\neeeee\nffffff\ng");
    Cursor cursor = at(5, 4, 4);
    cursor.move_page_up(buffer, Extend::no, 12);
    EXPECT_EQ(cursor, at(0, 1, 4));
    cursor.move_page_down(buffer, Extend::no, std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(cursor, at(6, 1, 4));
    cursor.move_page_up(buffer, Extend::no, 2);
    EXPECT_EQ(cursor, at(4, 4, 4));
    cursor.move_page_down(buffer, Extend::no, 1);
    EXPECT_EQ(cursor, at(5, 4, 4));
    Cursor far = at(std::numeric_limits<std::size_t>::max(), 0, 0);
    far.move_page_down(buffer, Extend::no, 3);
    EXPECT_EQ(far.line, 6u);
}

TEST(Cursor, ExtendSetsAnchorOnceAndPlainMoveDropsIt) {
    // The first extending move sets the anchor at the caret's start (0,2) and the second keeps it.
    // Right gives col 3, and the word move gives col 6, the start of "world".
    const Buffer buffer = Buffer::from_str("hello world");
    Cursor cursor = at(0, 2, 2);
    cursor.move_right(buffer, Extend::yes);
    cursor.move_word_right(buffer, Extend::yes);
    EXPECT_EQ(cursor.anchor, (Position{0, 2}));
    EXPECT_EQ(cursor.caret(), (Position{0, 6}));
    EXPECT_TRUE(cursor.has_selection());
    EXPECT_EQ(cursor.selection_range(buffer), (OffsetRange{2, 6}));
    // No collapse onto an end: the move starts from the caret.
    cursor.move_left(buffer, Extend::no);
    EXPECT_EQ(cursor, at(0, 5, 5));

    // An anchor equal to the caret counts as no selection, and the range is then empty at offset
    // 5.
    cursor.anchor = Position{0, 5};
    EXPECT_FALSE(cursor.has_selection());
    EXPECT_EQ(cursor.selection_range(buffer), (OffsetRange{5, 5}));
    cursor.anchor = Position{9, 99};  // clamped, ascending
    EXPECT_EQ(cursor.selection_range(buffer), (OffsetRange{5, 11}));

    cursor.set_caret(buffer, 7, 80);
    EXPECT_EQ(cursor, at(0, 11, 11));
}

TEST(Cursor, SelectWordTable) {
    struct Row {
        const char* name;
        std::string text;
        Position at;
        std::optional<Position> anchor;
        Position caret;
    };
    // At (0,3) of "foo  bar", the first space right after "foo", the word wins over the space run.
    // At the second space only the space run (0,3)-(0,5) is taken. Before an LF that follows
    // punctuation, or at the end of a text ending in LF, nothing is selected and only the caret
    // moves.
    const Row rows[] = {
        {"inside a word", "foo  bar", {0, 1}, Position{0, 0}, {0, 3}},
        {"second of two spaces", "foo  bar", {0, 4}, Position{0, 3}, {0, 5}},
        {"first space, just after a word", "foo  bar", {0, 3}, Position{0, 0}, {0, 3}},
        {"start of a word", "foo  bar", {0, 5}, Position{0, 5}, {0, 8}},
        {"end of the text after a word", "foo bar", {0, 7}, Position{0, 4}, {0, 7}},
        {"run of punctuation", "a+=-b", {0, 2}, Position{0, 1}, {0, 4}},
        {"accented word", "día_2 x", {0, 2}, Position{0, 0}, {0, 5}},
        {"LF after punctuation", "a.\nb", {0, 2}, std::nullopt, {0, 2}},
        {"end of text ending in LF", "ab\n", {1, 0}, std::nullopt, {1, 0}},
        {"empty text", "", {0, 0}, std::nullopt, {0, 0}},
        {"clamped past the line", "ab cd\nx", {0, 40}, Position{0, 3}, {0, 5}},
        {"space run stops at LF", "a  \nb", {0, 2}, Position{0, 1}, {0, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Buffer buffer = Buffer::from_str(row.text);
        const Cursor word = Cursor::select_word(buffer, row.at.line, row.at.col);
        EXPECT_EQ(word.anchor, row.anchor);
        EXPECT_EQ(word.caret(), row.caret);
        EXPECT_EQ(word.preferred_col, row.caret.col);
    }
}

TEST(Cursor, SelectParagraphTable) {
    const std::string text = "one\ntwo\r\nthree\n  \t\nfour\n\nfive";
    struct Row {
        std::size_t line;
        Position anchor, caret;
    };
    const Row rows[] = {
        {0, {0, 0}, {2, 5}}, {1, {0, 0}, {2, 5}}, {2, {0, 0}, {2, 5}}, {3, {3, 0}, {3, 3}},
        {4, {4, 0}, {4, 4}}, {5, {5, 0}, {5, 0}}, {6, {6, 0}, {6, 4}}, {99, {6, 0}, {6, 4}},
    };
    const Buffer buffer = Buffer::from_str(text);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        Cursor cursor;
        cursor.select_paragraph(buffer, row.line);
        EXPECT_EQ(cursor.anchor, row.anchor);
        EXPECT_EQ(cursor.caret(), row.caret);
        EXPECT_EQ(cursor.preferred_col, row.caret.col);
    }
}

}  // namespace
}  // namespace vossmer::editor
