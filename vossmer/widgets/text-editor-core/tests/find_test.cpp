/*
 * Tests all_matches, find_next, find_prev, replace_next, replace_all and find_bracket_pair, by
 * tables and against simple references built here. The references are a whole-text lower-casing
 * search, next and previous picked from its match list, a naive character search, and a
 * character-by-character bracket scan. Matches are character-offset ranges that never overlap.
 * Case-insensitive search lower-cases both sides, so characters whose lower form changes length or
 * depends on neighbours get many cases. Two tests bound allocation to show that find_next and
 * find_prev read only near the caret of a large text.
 */
#include "vossmer-text-editor-core/find.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "suite-base/alloc_counter.hpp"
#include "suite-base/utf8.hpp"
#include "vossmer-text-editor-core/bracket.hpp"
#include "vossmer-text-editor-core/unicode.hpp"

namespace vossmer::editor {
namespace {

// A caret with no selection whose preferred column equals its column.
Cursor caret(std::size_t line, std::size_t col) {
    return {std::nullopt, line, col, col};
}

// Matches are not empty, ascending, apart and inside the text.
void expect_ordered_inside(const Buffer& buffer, const std::vector<OffsetRange>& matches) {
    // Rules every all_matches result must keep, whatever lower-casing did to lengths.
    for (std::size_t i = 0; i < matches.size(); ++i) {
        EXPECT_LT(matches[i].start, matches[i].end);
        EXPECT_LE(matches[i].end, buffer.len_chars());
        if (i > 0) {
            EXPECT_LE(matches[i - 1].end, matches[i].start);
        }
    }
}

TEST(Find, AllMatchesTable) {
    struct Row {
        const char* name;
        std::string text;
        FindQuery query;
        std::vector<OffsetRange> matches;
    };
    // Matches are taken left to right without overlap, so in "aaaaa" with "aa" the fifth a is left
    // over. Offsets count characters, so each ñ in "añb ñ€ñ" is one unit wide. Lower-casing is not
    // full folding: "STRASSE" lowers to "strasse" and misses "straße". A character whose lower
    // form is several characters, such as İ, is matched whole even when the needle hits only part
    // of that form, as with its dot. Σ lowers by position, so in "ΣΟΣ" only the first becomes σ.
    const Row rows[] = {
        {"empty needle", "abc", {"", true}, {}},
        {"non-overlapping", "aaaa", {"aa", true}, {{0, 2}, {2, 4}}},
        {"odd overlap leaves the rest", "aaaaa", {"aa", true}, {{0, 2}, {2, 4}}},
        {"case-sensitive misses", "ABC Abc abc", {"abc", true}, {{8, 11}}},
        {"case-insensitive finds all", "ABC Abc abc", {"abc", false}, {{0, 3}, {4, 7}, {8, 11}}},
        {"multi-byte offsets", "añb ñ€ñ", {"ñ", true}, {{1, 2}, {4, 5}, {6, 7}}},
        {"across CR LF", "a\r\nb a\r\nb", {"a\r\nb", true}, {{0, 4}, {5, 9}}},
        {"ill-formed needle matches no half character", "é\xef\xbf\xbd", {"\xc3", true}, {{1, 2}}},
        {"dotted capital I by i", "İx İ", {"i", false}, {{0, 1}, {3, 4}}},
        {"dotted capital I by itself", "aİxİx", {"İX", false}, {{1, 3}, {3, 5}}},
        {"dotted capital I by its dot", "İ", {"\u0307", false}, {{0, 1}}},
        {"sharp s", "Straße STRASSE straße", {"STRAßE", false}, {{0, 6}, {15, 21}}},
        {"capital sharp s is shorter in bytes", "GROẞ groß", {"groß", false}, {{0, 4}, {5, 9}}},
        {"final sigma", "ΟΔΟΣ ΟΔΟΣ", {"ΟΣ", false}, {{2, 4}, {7, 9}}},
        {"medial sigma", "ΣΟΣ", {"σ", false}, {{0, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Buffer buffer = Buffer::from_str(row.text);
        const std::vector<OffsetRange> matches = all_matches(buffer, row.query);
        EXPECT_EQ(matches, row.matches);
        expect_ordered_inside(buffer, matches);
    }
}

// Wherever lower-casing changes lengths, matches stay ordered, apart and
// inside the text.
TEST(Find, CaseInsensitiveMatchesStayInsideTheText) {
    // The pieces include characters whose lower form differs in character or byte count, or
    // depends on position, mixed with plain letters and spaces.
    const char* const pieces[] = {"İ", "i", "\u0307", "ß", "ẞ", "Σ", "σ", "ς", "A", " ", "ﬁ", "Ǆ"};
    const char* const needles[] = {"i", "İ", "i\u0307", "\u0307", "ss", "ß", "σ", "Σ", "ς", "a", "ǆ", "İİ"};
    std::uint32_t seed = 7;
    // A linear congruential step from a fixed seed; the top 24 bits pick the index.
    const auto pick = [&](std::size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::size_t>(seed >> 8) % n;
    };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (std::size_t i = pick(20); i > 0; --i)
            text += pieces[pick(std::size(pieces))];
        const Buffer buffer = Buffer::from_str(text);
        const FindQuery query{needles[pick(std::size(needles))], false};
        SCOPED_TRACE(text + " / " + query.needle);
        expect_ordered_inside(buffer, all_matches(buffer, query));
    }
}

TEST(Find, NextAndPrevWrap) {
    const Buffer buffer = Buffer::from_str("ab ab\nab");
    const FindQuery query{"ab", true};
    struct Row {
        Cursor cursor;
        PositionRange next, prev;
    };
    const Row rows[] = {
        {caret(0, 0), {{0, 0}, {0, 2}}, {{1, 0}, {1, 2}}},  // prev wraps to the last
        {caret(0, 1), {{0, 3}, {0, 5}}, {{1, 0}, {1, 2}}},
        {caret(0, 3), {{0, 3}, {0, 5}}, {{0, 0}, {0, 2}}},  // a match at the caret is next
        {caret(0, 5), {{1, 0}, {1, 2}}, {{0, 0}, {0, 2}}},  // at a match's end
        {caret(1, 2), {{0, 0}, {0, 2}}, {{0, 3}, {0, 5}}},  // next wraps to the first
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.cursor.line << ":" << row.cursor.col);
        EXPECT_EQ(find_next(buffer, query, row.cursor), row.next);
        EXPECT_EQ(find_prev(buffer, query, row.cursor), row.prev);
    }
    // No match, or an empty needle, gives nothing rather than a wrap.
    EXPECT_EQ(find_next(buffer, {"zz", true}, caret(0, 0)), std::nullopt);
    EXPECT_EQ(find_prev(buffer, {"", true}, caret(0, 0)), std::nullopt);
}

TEST(Find, ReplaceNext) {
    Buffer buffer = Buffer::from_str("ab ab ab");
    const FindQuery query{"ab", true};
    // A caret at the start of the second "ab" replaces that match and ends after the inserted "X",
    // at col 4. The delta records the removed text and its offset.
    Cursor cursor = caret(0, 3);
    std::optional<EditDelta> delta = replace_next(buffer, query, cursor, "X");
    ASSERT_TRUE(delta);
    EXPECT_EQ(buffer.text(), "ab X ab");
    EXPECT_EQ(cursor, caret(0, 4));
    EXPECT_EQ(delta->removed, "ab");
    EXPECT_EQ(delta->pos, 3u);

    // A selected match with the caret at its end: the following one goes.
    cursor = Cursor{Position{0, 0}, 0, 2, 2};
    // With the first "ab" selected and the caret at its end, the match at offset 5 is replaced by
    // "Y". The next call finds nothing past the caret and wraps to offset 0.
    ASSERT_TRUE(replace_next(buffer, query, cursor, "Y"));
    EXPECT_EQ(buffer.text(), "ab X Y");
    ASSERT_TRUE(replace_next(buffer, query, cursor, "Z"));  // wraps
    EXPECT_EQ(buffer.text(), "Z X Y");
    EXPECT_FALSE(replace_next(buffer, query, cursor, "W"));
}

TEST(Find, ReplaceAllIsOneDelta) {
    struct Row {
        const char* name;
        std::string text;
        FindQuery query;
        std::string with;
        std::string after;
        std::size_t count;
        std::string removed, inserted;
        std::size_t pos;
        Position caret;
    };
    // One delta spans from the first match's start to the last match's end, so text between
    // matches is removed and reinserted unchanged. In "q a\nxa z" it removes "a\nxa" at offset 2
    // and inserts "\nx". The caret ends after the inserted block: offset 2 plus 2 characters is 4,
    // which is (1,1).
    const Row rows[] = {
        {"a by bb", "axa", {"a", true}, "bb", "bbxbb", 2, "axa", "bbxbb", 0, {0, 5}},
        {"inner block only", "q a\nxa z", {"a", true}, "", "q \nx z", 2, "a\nxa", "\nx", 2, {1, 1}},
        {"case-insensitive over İ", "xİyİ", {"i", false}, "I", "xIyI", 2, "İyİ", "IyI", 1, {0, 4}},
        {"multi-byte gaps", "€a€€a€", {"a", true}, "ñ", "€ñ€€ñ€", 2, "a€€a", "ñ€€ñ", 1, {0, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Buffer buffer = Buffer::from_str(row.text);
        Cursor cursor = caret(0, 1);
        const std::optional<ReplaceAll> done = replace_all(buffer, row.query, cursor, row.with);
        ASSERT_TRUE(done);
        EXPECT_EQ(buffer.text(), row.after);
        EXPECT_EQ(done->count, row.count);
        EXPECT_EQ(done->delta.removed, row.removed);
        EXPECT_EQ(done->delta.inserted, row.inserted);
        EXPECT_EQ(done->delta.pos, row.pos);
        EXPECT_EQ(done->delta.cursor_before, caret(0, 1));
        EXPECT_EQ(cursor, caret(row.caret.line, row.caret.col));
        EXPECT_EQ(done->delta.cursor_after, cursor);
        // undo restores the text and gives back the cursor from before the replacement.
        EXPECT_EQ(done->delta.undo(buffer), caret(0, 1));
        EXPECT_EQ(buffer.text(), row.text);
    }
    Buffer buffer = Buffer::from_str("abc");
    Cursor cursor;
    // No match gives no delta and no change.
    EXPECT_FALSE(replace_all(buffer, {"x", true}, cursor, "y"));
}

// Every match as the whole text folded at once gives it: the text and the
// needle lower-cased whole, the hits mapped back to the text's characters and
// any hit overlapping the one before dropped. The reference the searches
// that read window by window must agree with.
std::vector<OffsetRange> whole_text_matches(const Buffer& buffer, const FindQuery& query) {
    std::vector<OffsetRange> matches;
    if (query.needle.empty()) return matches;
    const std::string text = buffer.text();
    // Case-sensitive search uses the text as is; otherwise the text and the needle are lowered
    // with the same to_lower, so their forms agree.
    const LowerCased lowered = query.case_sensitive ? LowerCased{text, {}} : to_lower(text);
    const std::string needle = query.case_sensitive ? query.needle : to_lower(query.needle).text;
    const std::size_t length = suite::decode_utf8(needle).size();
    std::size_t counted_bytes = 0;
    std::size_t at = 0;  // the character at counted_bytes
    // Each find starts past the previous hit, so hits never overlap in the lowered text.
    for (std::size_t byte = lowered.text.find(needle); byte != std::string::npos;
         byte = lowered.text.find(needle, byte + needle.size())) {
        // Counts characters up to the hit byte by counting the bytes that are not UTF-8
        // continuation bytes (10xxxxxx). The count carries over between hits, so the walk stays
        // linear. Example: lowered "ñx" with a hit at byte 2 gives at = 1.
        for (; counted_bytes < byte; ++counted_bytes)
            at += (static_cast<unsigned char>(lowered.text[counted_bytes]) & 0xC0) != 0x80;
        const std::size_t start = lowered.source_start(at);
        // Hits that are apart in the lowered text can map to overlapping source ranges, because a
        // source character is taken whole. A later hit that starts inside the previous match is
        // dropped.
        if (!matches.empty() && start < matches.back().end) continue;
        // length counts the lowered needle's characters, so the end is mapped from the lowered
        // index just past the hit.
        matches.push_back({start, lowered.source_end(at + length)});
    }
    return matches;
}

PositionRange positions_of(const Buffer& buffer, const OffsetRange& m) {
    return PositionRange{buffer.offset_to_pos(m.start), buffer.offset_to_pos(m.end)};
}

// find_next and find_prev as every match of the whole text gives them.
std::optional<PositionRange> next_of_all(const Buffer& buffer, const std::vector<OffsetRange>& matches,
                                         std::size_t caret) {
    if (matches.empty()) return std::nullopt;
    // The first match starting at or after the caret, or else a wrap to the first match.
    const auto next = std::ranges::find_if(matches, [&](const OffsetRange& m) { return m.start >= caret; });
    return positions_of(buffer, next == matches.end() ? matches.front() : *next);
}

std::optional<PositionRange> prev_of_all(const Buffer& buffer, const std::vector<OffsetRange>& matches,
                                         std::size_t caret) {
    if (matches.empty()) return std::nullopt;
    // after is the first match ending at or after the caret. The match before it is the previous
    // one; when there is none, the last match is taken.
    const auto after = std::ranges::find_if(matches, [&](const OffsetRange& m) { return m.end >= caret; });
    return positions_of(buffer, after == matches.begin() ? matches.back() : *std::prev(after));
}

// Overlapping occurrences before the caret, runs longer than the walk back
// (which falls back to the whole text), characters whose lowering depends on
// their neighbours or changes length: every match, the next and the previous
// one agree with the matches of the whole text folded at once.
TEST(Find, NextFromTheCaretAgreesWithEveryMatchOfTheText) {
    // The pieces mix CR LF, case pairs and characters whose lowering depends on context or
    // lengthens, so overlapping candidates show up before the caret.
    static const char* const kPieces[] = {"a", "A", "b", "ab", "aa", "\r\n", "\n",
                                          "é", "É", "İ", "Σ",  "σ",  " "};
    static const char* const kNeedles[] = {"a", "aa", "aba", "Ab", "\r\n", "é", "b\nb", "i", "σ", "İ", "a a"};
    std::mt19937 rng(67);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (std::size_t i = pick(40); i > 0; --i)
            text += kPieces[pick(std::size(kPieces))];
        // Once every hundred rounds, a run of 5000 to 7999 'a's goes in front, so many overlapping
        // candidates come before the caret.
        if (round % 100 == 0) text = std::string(5000 + pick(3000), 'a') + text;
        const FindQuery query{kNeedles[pick(std::size(kNeedles))], pick(2) == 0};
        const Buffer buffer = Buffer::from_str(text);
        const std::size_t at = pick(buffer.len_chars() + 1);
        // Up to 80 bytes of the text go into the trace, with each LF written as \n so the message
        // stays on one line.
        std::string shown = text.substr(0, 80);
        for (std::size_t lf = shown.find('\n'); lf != std::string::npos; lf = shown.find('\n', lf))
            shown.replace(lf, 1, "\\n");
        SCOPED_TRACE(::testing::Message()
                     << "\"" << shown << "\" / " << (query.needle == "\r\n" ? "CR LF" : query.needle) << " "
                     << query.case_sensitive << " at " << at);
        const Position pos = buffer.offset_to_pos(at);
        const std::vector<OffsetRange> whole = whole_text_matches(buffer, query);
        EXPECT_EQ(all_matches(buffer, query), whole);
        // The reference uses the offset of pos rather than at, because an offset between CR and LF
        // maps to the CR's position, which is where the caret actually is.
        EXPECT_EQ(find_next(buffer, query, caret(pos.line, pos.col)),
                  next_of_all(buffer, whole, buffer.pos_to_offset(pos)));
        EXPECT_EQ(find_prev(buffer, query, caret(pos.line, pos.col)),
                  prev_of_all(buffer, whole, buffer.pos_to_offset(pos)));
    }
}

// Three megabytes, read in windows of one: matches running across the
// windows' edges (overlapping runs, multi-byte characters, case folding)
// agree with the whole text folded at once, and so do the next and previous
// matches from carets around the edges.
TEST(Find, WindowEdgesAgreeWithTheWholeText) {
    static const char* const kPieces[] = {"a", "a", "A", "b", "é", "É", "\n"};
    std::mt19937 rng(6701);
    std::string text;
    // Random pieces until about three million bytes; é and É add multi-byte characters and case
    // pairs.
    while (text.size() < 3'000'000)
        text += kPieces[rng() % std::size(kPieces)];
    const Buffer buffer = Buffer::from_str(text);
    const std::size_t total = buffer.len_chars();
    const FindQuery queries[] = {{"a", true}, {"aa", true}, {"Aa", false}, {"aéa", false}, {"b\nA", false}};
    for (const FindQuery& query : queries) {
        SCOPED_TRACE(query.needle + (query.case_sensitive ? " (case)" : ""));
        const std::vector<OffsetRange> whole = whole_text_matches(buffer, query);
        ASSERT_EQ(all_matches(buffer, query), whole);
        // Carets go within 8 characters either side of offsets 2^20 and 2·2^20; the at <= total
        // check keeps them inside the text.
        for (const std::size_t edge : {std::size_t{1} << 20, std::size_t{2} << 20}) {
            for (std::size_t at = edge - 8; at < edge + 8 && at <= total; ++at) {
                SCOPED_TRACE(at);
                const Position pos = buffer.offset_to_pos(at);
                EXPECT_EQ(find_next(buffer, query, caret(pos.line, pos.col)),
                          next_of_all(buffer, whole, buffer.pos_to_offset(pos)));
                EXPECT_EQ(find_prev(buffer, query, caret(pos.line, pos.col)),
                          prev_of_all(buffer, whole, buffer.pos_to_offset(pos)));
            }
        }
    }
}

// Ten megabytes: the next match a few lines from the caret is found reading
// only around it (the whole text folded would take twice its size).
TEST(Find, NextReadsOnlyAroundTheCaret) {
    std::string text;
    // Plain lines are 23 bytes, and every thousandth line (index 999, 1999, and so on) holds
    // "Needle", so the text passes 10 MB after more than 400,000 lines.
    for (std::size_t i = 0; text.size() < 10'000'000; ++i)
        text += i % 1000 == 999 ? "let Needle = ñandú;\n" : "let value = other + 1;\n";
    const Buffer buffer = Buffer::from_str(text);
    const auto before = suite::testing::thread_counts();
    const std::optional<PositionRange> found = find_next(buffer, {"nEEDLE", false}, caret(208'333, 0));
    const auto spent = suite::testing::thread_counts() - before;
    EXPECT_EQ(found, (PositionRange{{208'999, 4}, {208'999, 10}}));
    // The allocation bound is a tenth of the text's size.
    EXPECT_LT(spent.bytes_allocated, 1'000'000u);
}

// The same backwards: the previous match, and the last one when the wrap
// has only the text after the caret left to read.
TEST(Find, PrevReadsOnlyAroundTheCaret) {
    std::string text;
    for (std::size_t i = 0; text.size() < 10'000'000; ++i)
        text += i % 1000 == 999 ? "let Needle = ñandú;\n" : "let value = other + 1;\n";
    // Appended after the final LF, "NEEDLE" makes a last line that holds only the last match, at
    // columns 0 to 6.
    text += "NEEDLE";
    const Buffer buffer = Buffer::from_str(text);
    struct Row {
        const char* name;
        Cursor from;
        PositionRange found;
    };
    const std::size_t last = buffer.len_lines() - 1;
    const Row rows[] = {
        {"a match back", caret(209'500, 0), {{208'999, 4}, {208'999, 10}}},
        {"the wrap from the start", caret(0, 3), {{last, 0}, {last, 6}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto before = suite::testing::thread_counts();
        const std::optional<PositionRange> found = find_prev(buffer, {"nEEDLE", false}, row.from);
        const auto spent = suite::testing::thread_counts() - before;
        EXPECT_EQ(found, row.found);
        EXPECT_LT(spent.bytes_allocated, 1'000'000u);
    }
}

// Random texts (CR LF and multi-byte characters included) and needles:
// case-sensitive matches agree with a naive search over the characters, and
// replace_all's one delta is the replacement it claims and undoes exactly.
TEST(Find, ReplaceAllPropertyAgainstNaiveSearch) {
    // The pieces include CR LF, a four-byte emoji and İ, so byte, character and lowered lengths
    // all differ.
    static const char* const kPieces[] = {"a", "b", "ab", "\r\n", "\n", "é", "É", "😀", "İ", " "};
    static const char* const kNeedles[] = {"a", "ab", "ba", "\r\n", "é", "😀a", "b\nb", "i"};
    std::mt19937 rng(99);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 600; ++round) {
        std::string text;
        for (std::size_t i = pick(16); i > 0; --i)
            text += kPieces[pick(std::size(kPieces))];
        const FindQuery query{kNeedles[pick(std::size(kNeedles))], pick(2) == 0};
        SCOPED_TRACE(::testing::Message()
                     << "\"" << text << "\" / " << query.needle << " " << query.case_sensitive);
        Buffer buffer = Buffer::from_str(text);
        const std::u32string chars = suite::decode_utf8(text);
        const std::vector<OffsetRange> matches = all_matches(buffer, query);
        if (query.case_sensitive) {
            const std::u32string needle = suite::decode_utf8(query.needle);
            std::vector<OffsetRange> naive;
            // The naive search restarts after each hit, giving the leftmost non-overlapping
            // matches that all_matches must equal.
            for (std::size_t at = chars.find(needle); at != std::u32string::npos;
                 at = chars.find(needle, at + needle.size()))
                naive.push_back({at, at + needle.size()});
            EXPECT_EQ(matches, naive);
        }
        expect_ordered_inside(buffer, matches);

        // A random caret, possibly past the text, which undo must give back unchanged.
        Cursor cursor{std::nullopt, pick(3), pick(4), 0};
        const Cursor passed = cursor;
        const std::optional<ReplaceAll> done = replace_all(buffer, query, cursor, "<ñ>");
        ASSERT_EQ(done.has_value(), !matches.empty());
        if (!done) continue;
        EXPECT_EQ(done->count, matches.size());
        // The delta must span from the first match's start to the last match's end, checked here
        // against the decoded characters.
        EXPECT_EQ(done->delta.pos, matches.front().start);
        const std::u32string removed = suite::decode_utf8(done->delta.removed);
        EXPECT_EQ(removed.size(), matches.back().end - matches.front().start);
        EXPECT_EQ(chars.substr(done->delta.pos, removed.size()), removed);
        std::u32string expected = chars;
        expected.replace(done->delta.pos, removed.size(), suite::decode_utf8(done->delta.inserted));
        EXPECT_EQ(suite::decode_utf8(buffer.text()), expected);
        EXPECT_EQ(done->delta.cursor_after, cursor);
        EXPECT_EQ(done->delta.undo(buffer), passed);
        EXPECT_EQ(buffer.text(), text);
    }
}

TEST(Bracket, PairTable) {
    struct Row {
        const char* name;
        std::string text;
        Position caret;
        std::optional<BracketPair> pair;
    };
    // The bracket at the caret is tried first, then the one just before it. The pair lists that
    // bracket and then its partner, so a caret after a closing bracket gives the closing one
    // first. Only the same kind nests: in "([)]" the ] does not affect the ( and ) pair. An
    // opening bracket with no partner, as in "()(", falls back to the bracket before the caret.
    const Row rows[] = {
        {"before the outer opening", "(a(b)c)", {0, 0}, BracketPair{{0, 0}, {0, 6}}},
        {"after the outer closing", "(a(b)c)", {0, 7}, BracketPair{{0, 6}, {0, 0}}},
        {"after closing, before a letter", "(a)b", {0, 3}, BracketPair{{0, 2}, {0, 0}}},
        {"the bracket at the caret first", "(x)(y)", {0, 3}, BracketPair{{0, 3}, {0, 5}}},
        {"closing at offset 0", ")", {0, 0}, std::nullopt},
        {"unmatched opening falls back", "()(", {0, 2}, BracketPair{{0, 1}, {0, 0}}},
        {"other kinds do not count", "([)]", {0, 0}, BracketPair{{0, 0}, {0, 2}}},
        {"square brackets", "[[]]", {0, 4}, BracketPair{{0, 3}, {0, 0}}},
        {"same kind nests backward", "{{}x}", {0, 4}, BracketPair{{0, 4}, {0, 0}}},
        {"across CR LF lines", "{\r\n[\r\n]\n}", {0, 0}, BracketPair{{0, 0}, {3, 0}}},
        {"unmatched both", "(a", {0, 0}, std::nullopt},
        {"no bracket", "ab", {0, 1}, std::nullopt},
        {"empty", "", {0, 0}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(find_bracket_pair(Buffer::from_str(row.text), caret(row.caret.line, row.caret.col)),
                  row.pair);
    }
}

// The partner found by reading one character at a time, as the reference for
// the scan that compares bytes.
std::optional<std::size_t> reference_partner(const std::u32string& chars, std::size_t at) {
    static constexpr std::u32string_view kOpen = U"([{", kClose = U")]}";
    if (at >= chars.size()) return std::nullopt;
    // open or close is the character's index in its list, npos when the character is not a
    // bracket; the same index picks the partner kind.
    const std::size_t open = kOpen.find(chars[at]), close = kClose.find(chars[at]);
    if (open == std::u32string_view::npos && close == std::u32string_view::npos) return std::nullopt;
    const bool forward = open != std::u32string_view::npos;
    const char32_t same = forward ? kOpen[open] : kClose[close];
    const char32_t other = forward ? kClose[open] : kOpen[close];
    // The bracket itself counts as depth 1. Walking away from it, each bracket of the same kind
    // adds one and each of the partner kind removes one; the partner is where depth reaches 0.
    // Example: "(a(b)c)" from 0: ( at 2 makes 2, ) at 4 makes 1, ) at 6 makes 0, giving 6.
    std::size_t depth = 1;
    for (std::size_t i = at; forward ? i + 1 < chars.size() : i > 0;) {
        i = forward ? i + 1 : i - 1;
        if (chars[i] == same) ++depth;
        if (chars[i] == other && --depth == 0) return i;
    }
    return std::nullopt;
}

TEST(Bracket, RandomTextsMatchTheCharacterScan) {
    const std::string pieces[] = {"(", ")", "[", "]", "{", "}", "a", "ñ", "€", "😀", "\r\n", "\n", "\r", " "};
    std::mt19937 rng(37);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Rare brackets put partners thousands of characters apart, across
        // the scan's windows and the rope's chunks.
        const int bracket_percent = round % 3 == 0 ? 30 : 1;
        const std::size_t length = 200 + rng() % 9000;
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            const bool bracket = static_cast<int>(rng() % 100) < bracket_percent;
            // The first six pieces are brackets; the other eight are letters, multi-byte
            // characters, a space and each break style.
            text += bracket ? pieces[rng() % 6] : pieces[6 + rng() % 8];
        }
        const Buffer buffer = Buffer::from_str(text);
        const std::u32string chars = suite::decode_utf8(text);
        for (int k = 0; k < 200; ++k) {
            const std::size_t o = rng() % (chars.size() + 1);
            const Position pos = buffer.offset_to_pos(o);
            // The round trip through a position moves an offset between CR and LF back onto the
            // CR, where the caret would be.
            const std::size_t at = buffer.pos_to_offset(pos);
            std::optional<BracketPair> expected;
            // The reference follows the same order as find_bracket_pair: the bracket at the caret
            // first, then the character before it.
            if (const std::optional<std::size_t> p = reference_partner(chars, at))
                expected = BracketPair{buffer.offset_to_pos(at), buffer.offset_to_pos(*p)};
            else if (const std::optional<std::size_t> q =
                         at > 0 ? reference_partner(chars, at - 1) : std::nullopt)
                expected = BracketPair{buffer.offset_to_pos(at - 1), buffer.offset_to_pos(*q)};
            ASSERT_EQ(find_bracket_pair(buffer, caret(pos.line, pos.col)), expected) << "offset " << at;
        }
    }
}

}  // namespace
}  // namespace vossmer::editor
