// What one keystroke costs on texts a careless or hostile user makes: a
// character typed into a 5 MB single-line Rust or Python file and into a 1 MB
// line of "(" in every hand-written road, each followed by the highlight the
// next frame asks for (goal: at most 16 ms each).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "vossmer-text-editor/state.hpp"

namespace {

using namespace vossmer::editor;

vossmer::input::KeyEvent typed(std::string character) {
    vossmer::input::KeyEvent key;
    key.key = vossmer::input::Key::character(character);
    key.text = character;
    return key;
}

// Types at the middle of the one line and highlights, then takes the
// character out again outside the timing, so every round sees the same text.
void keystrokes(benchmark::State& bench, std::string text, Language language) {
    EditorState state;
    state.set_text(text);
    state.set_caret_at(0, text.size() / 2);
    state.highlighted_spans(language);
    const auto key = typed("x");
    vossmer::input::KeyEvent backspace;
    backspace.key = vossmer::input::Key::named(vossmer::input::NamedKey::Backspace);
    for (auto _ : bench) {
        state.apply_key(key);
        benchmark::DoNotOptimize(state.highlighted_spans(language));
        bench.PauseTiming();
        state.apply_key(backspace);
        state.highlighted_spans(language);
        bench.ResumeTiming();
    }
}

std::string long_line(std::string_view piece, std::size_t size) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

void BM_KeyOnLongLine(benchmark::State& bench, Language language, std::string_view piece, std::size_t size) {
    keystrokes(bench, long_line(piece, size), language);
}

constexpr std::size_t k5MB = 5'000'000;
constexpr std::size_t k1MB = 1'000'000;
constexpr std::string_view kRustPiece = "let v = f(a, \"b\") + 1; ";
constexpr std::string_view kPythonPiece = "v = f(a, 'b') + 1; ";

BENCHMARK_CAPTURE(BM_KeyOnLongLine, rust_5MB, Language::Rust, kRustPiece, k5MB)
    ->Name("BM_EditorKey/one_line/rust_5MB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyOnLongLine, python_5MB, Language::Python, kPythonPiece, k5MB)
    ->Name("BM_EditorKey/one_line/python_5MB")
    ->Unit(benchmark::kMillisecond);

#define FV_PARENS(lang)                                                  \
    BENCHMARK_CAPTURE(BM_KeyOnLongLine, lang, Language::lang, "(", k1MB) \
        ->Name("BM_EditorKey/parens_1MB/" #lang)                         \
        ->Unit(benchmark::kMillisecond)
FV_PARENS(Rust);
FV_PARENS(Python);
FV_PARENS(WAT);
FV_PARENS(JS);
FV_PARENS(C);
FV_PARENS(Shell);
FV_PARENS(JSON);
FV_PARENS(RON);
FV_PARENS(TOML);
FV_PARENS(INI);
FV_PARENS(YAML);
FV_PARENS(Markdown);
FV_PARENS(HTML);
FV_PARENS(CSS);
FV_PARENS(Diff);
FV_PARENS(Clojure);
#undef FV_PARENS

}  // namespace
