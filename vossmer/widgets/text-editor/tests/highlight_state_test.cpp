// The editor state's highlight of Rust and Python: its parse trees follow its
// own edits, so after any keys the spans equal a highlight from scratch, and
// other documents, other languages and plain highlights on the same thread do
// not disturb them.

#include <gtest/gtest.h>

#include <random>

#include "bounded.hpp"
#include "key_test_support.hpp"
#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {
namespace {

using namespace testing;
using input::NamedKey;

std::vector<LineSpans> fresh(Language language, const EditorState& state) {
    return Highlighter{language}.highlight(state.text());
}

// Non-fatal check that the editor's cached spans for one language match a scratch highlight; on
// failure it prints the whole text.
void expect_fresh(Language language, const EditorState& state) {
    EXPECT_EQ(*state.highlighted_spans(language), fresh(language, state)) << state.text();
}

EditorState editor(std::string_view text) {
    EditorState state;
    state.set_text(text);
    return state;
}

TEST(EditorHighlight, AfterRandomKeysTheSpansEqualAFreshHighlight) {
    // Each text mixes CRLF, LF, a lone CR and multibyte UTF-8, so random edits land across line
    // endings and inside multibyte characters. The pasted text carries the same mix into Ctrl+V.
    const struct {
        Language language;
        std::string_view text;
        std::vector<std::string_view> typed;
        std::string_view pasted;
    } roads[] = {
        {Language::Rust,
         "fn main() {\r\n    let s = \"ñandú\";\n    /* 日本 */ v.push(1);\r}\nstruct P { x: u8 }\n",
         {"x", "é", "/", "*", "\"", "'", "(", "{", "}", ";", " ", "fn", "::", "#", "日", "r", "1", "!"},
         "impl P {\r\n    fn f(&self) -> u8 { \"é\"; 2 }\n}\r"},
        {Language::Python,
         "def f(x):\r\n    return \"ñandú\"\nclass C:\n    # 日本\r    pass\n",
         {"x", "é", "#", "\"", "'", "(", ":", " ", "def", "@", "日", "1", "\\", "f", "{", "}"},
         "\"\"\"doc\r\nmore\"\"\"\nif x:\n\tpass\r"},
    };
    // Covers edits, shifted selections, plain moves, chords with Ctrl and Ctrl+Alt, and Ctrl
    // letters that go through the clipboard.
    const std::vector<input::KeyEvent> named_keys = {
        named(NamedKey::Enter),
        named(NamedKey::Backspace),
        named(NamedKey::Delete),
        named(NamedKey::Backspace, kCtrl),
        named(NamedKey::Tab),
        named(NamedKey::Tab, kShift),
        named(NamedKey::ArrowLeft, kShift),
        named(NamedKey::ArrowRight, kShift),
        named(NamedKey::ArrowDown, kShift),
        named(NamedKey::ArrowLeft),
        named(NamedKey::ArrowUp),
        named(NamedKey::ArrowDown),
        named(NamedKey::End),
        named(NamedKey::ArrowUp, kCtrlAlt),
        named(NamedKey::ArrowDown, kCtrlAlt),
        named(NamedKey::Escape),
        chr("z", kCtrl),
        chr("y", kCtrl),
        chr("x", kCtrl),
        chr("c", kCtrl),
        chr("v", kCtrl),
        chr("/", kCtrl),
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(std::string(Language(road.language).rotulo()));
        // A fixed seed, made again for each road, makes a failing round repeat exactly.
        std::mt19937 random(7);
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            EditorState state = editor(road.text);
            // Picks a line below line_count and a column from 0 to 5.
            state.set_caret_at(random() % state.line_count(), random() % 6);
            // A new clipboard for each round starts with the road's pasted text, and cut or copy
            // may replace it later in the round.
            clipboard::MemClipboard clipboard;
            clipboard.set(std::string(road.pasted));
            for (int step = 0; step < 40; ++step) {
                const bool types = random() % 2 == 0;
                const input::KeyEvent key = types
                                                ? typed(std::string(road.typed[random() % road.typed.size()]))
                                                : named_keys[random() % named_keys.size()];
                state.apply_key_with_clipboard(key, clipboard);
                // About one step in three skips the check, so a later highlight has to take in
                // several edits at once instead of one.
                if (random() % 3 == 0) continue;  // several keys between highlights
                // ASSERT ends the round at the first mismatch, naming the step and showing the
                // text.
                ASSERT_EQ(*state.highlighted_spans(road.language), fresh(road.language, state))
                    << "step " << step << ":\n"
                    << state.text();
            }
        }
    }
}

// Both editors highlight Rust on one thread, and each must keep its own tree through the other's
// highlights.
TEST(EditorHighlight, TwoEditorsOfOneLanguageOnOneThread) {
    EditorState first = editor("fn a() {\n    b(1);\n}\n");
    EditorState second = editor("struct S {\n    x: u8,\n}\n");
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        expect_fresh(Language::Rust, first);
        expect_fresh(Language::Rust, second);
        first.apply_key(typed(k % 2 ? "x" : "/*"));
        second.apply_key(named(NamedKey::Enter));
        second.apply_key(typed("fn z() {}"));
    }
}

// A standalone Highlighter runs between two highlights of one state, and it must not disturb the
// state's Python tree.
TEST(EditorHighlight, APlainHighlightBetweenAnEditorsHighlights) {
    EditorState state = editor("def f(x):\n    return x\n");
    expect_fresh(Language::Python, state);
    // The text has two newlines, so a trailing newline counts as a final empty line: 3 line
    // entries.
    EXPECT_EQ(Highlighter{Language::Python}.highlight("class C:\n    '''doc\n").size(), 3u);
    // Column 12 is the end of "    return x" (4 + 6 + 1 + 1).
    state.set_caret_at(1, 12);
    state.apply_key(typed(" + 1"));
    expect_fresh(Language::Python, state);
}

TEST(EditorHighlight, RustThenJsonThenRustAfterAnEdit) {
    EditorState state = editor("fn main() {\n    let v = [1, 2];\n}\n");
    expect_fresh(Language::Rust, state);
    state.set_caret_at(1, 4);
    state.apply_key(typed("\""));
    // The JSON highlight comes after a Rust edit and empties pending_edits, so the next Rust
    // highlight cannot rely on those records.
    expect_fresh(Language::JSON, state);
    EXPECT_TRUE(state.pending_edits.empty()) << "the records went to the Rust tree";
    state.apply_key(named(NamedKey::Enter));
    expect_fresh(Language::Rust, state);
    expect_fresh(Language::Python, state);
    // Ctrl+Z undoes an edit after both Rust and Python trees exist, and each tree must follow the
    // undo.
    state.apply_key(chr("z", kCtrl));
    expect_fresh(Language::Rust, state);
    expect_fresh(Language::Python, state);
}

TEST(EditorHighlight, ACopyOfTheStateEditsItsOwnTrees) {
    EditorState original = editor("fn a() {}\nfn b() {}\n");
    expect_fresh(Language::Rust, original);
    // The copy is made after the original already holds a Rust tree. After that, an edit in one
    // state must not reach the other's tree.
    EditorState copy = original;
    copy.set_caret_at(0, 0);
    copy.apply_key(typed("/*"));
    // Column 9 is the end of "fn b() {}".
    original.set_caret_at(1, 9);
    original.apply_key(typed(" // b"));
    expect_fresh(Language::Rust, copy);
    expect_fresh(Language::Rust, original);
}

TEST(EditorHighlight, SetTextDropsTheParseTrees) {
    EditorState state = editor("x = 1\n");
    expect_fresh(Language::Python, state);
    expect_fresh(Language::Rust, state);
    ASSERT_TRUE(state.parse_trees.holds(Language::Python));
    ASSERT_TRUE(state.parse_trees.holds(Language::Rust));
    // Replacing the whole text must leave no stale tree for any language.
    state.set_text("y = 22\n");
    EXPECT_FALSE(state.parse_trees.holds(Language::Python));
    EXPECT_FALSE(state.parse_trees.holds(Language::Rust));
    expect_fresh(Language::Python, state);
}

// Typing into deep nesting drops the parse tree and stays off the parser
// until the text nests less; each case once ended the process.
TEST(EditorHighlight, DeepNestingNeverReachesTheParserAsTheTextChanges) {
    // The counts sit just under, at and far over 65,536 nestings. The rows with a newline spread
    // the depth over many lines.
    const struct {
        Language language;
        std::string_view piece;
        std::size_t count;
    } rows[] = {
        {Language::Rust, "(", 60'000},    {Language::Rust, "(", 65'536},
        {Language::Rust, "(", 1'000'000}, {Language::Python, "(", 60'000},
        {Language::Python, "(", 65'536},  {Language::Python, "(", 1'000'000},
        {Language::Rust, "(\n", 65'536},  {Language::Python, "-\n", 70'000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.language.rotulo()) + " " + std::string(row.piece) + " x" +
                     std::to_string(row.count));
        // Each case must finish within kBoundSeconds. std::abort makes a failed check inside the
        // lambda end the process.
        expect_ends_within(kBoundSeconds, [&] {
            EditorState state = editor("x");
            // Highlighting the one-character text builds a tree first, so the drop below can be
            // seen.
            state.highlighted_spans(row.language);
            if (!state.parse_trees.holds(row.language)) std::abort();
            std::string text;
            for (std::size_t i = 0; i < row.count; ++i)
                text += row.piece;
            state.set_caret_at(0, 0);
            (void)state.apply_ime_event(input::ImeCommit{text});
            state.highlighted_spans(row.language);
            if (state.parse_trees.holds(row.language)) std::abort();
            // Typing a character and deleting it keeps the text deep, so this highlight must also
            // stay off the parser.
            state.apply_key(typed("x"));
            state.apply_key(named(NamedKey::Backspace));
            state.highlighted_spans(row.language);
            // Once the text no longer nests deeply, highlighting builds a tree again.
            state.set_text("y");
            state.highlighted_spans(row.language);
            if (!state.parse_trees.holds(row.language)) std::abort();
        });
    }
}

}  // namespace
}  // namespace vossmer::editor
