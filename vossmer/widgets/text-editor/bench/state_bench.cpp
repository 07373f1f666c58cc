// Per-key costs of the editor state on a 100 MB text (a typed character, undo
// and redo), one typed character at 10,000 cursors over 10 MB, and handing
// out the cached highlight of a 10,000-line text.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>

#include "vossmer-text-editor/state.hpp"

namespace {

using namespace vossmer::editor;

// 2^20 bytes, so 100 * kMB is 104,857,600 bytes.
constexpr std::size_t kMB = std::size_t{1} << 20;

// Lines of about 40 to 60 bytes of program source, some multi-byte.
std::string source_text(std::size_t size) {
    static const char* const kLines[] = {
        "    let señal = compute(value, índice); // the last one here\n",
        "fn parse_número(input: &str) -> Option<u32> { return None; }\n",
        "    if (count > limit) { return año; } else { count += 1; }\n",
        "    for item in items.iter() { total += item.price * 2; }\n",
        "struct Posición { x: f32, y: f32, z: f32, w: f32, name: u8 }\n",
    };
    // A fixed seed gives every run the same text.
    std::mt19937_64 rng(38);
    std::string text;
    // The loop can pass `size` by at most one line of about 60 bytes, so the extra 128 keeps it to
    // this single allocation.
    text.reserve(size + 128);
    while (text.size() < size)
        text += kLines[rng() % std::size(kLines)];
    return text;
}

// With ctrl set the key carries no text, which is how the undo benchmark builds Ctrl+Z and Ctrl+Y.
vossmer::input::KeyEvent key_char(std::string character, bool ctrl = false) {
    vossmer::input::KeyEvent key;
    key.key = vossmer::input::Key::character(character);
    if (!ctrl) key.text = character;
    key.ctrl = ctrl;
    return key;
}

EditorState big_state(std::size_t size) {
    EditorState state;
    state.set_text(source_text(size));
    // The caret sits on the middle line, 10 columns in, away from both ends of the text.
    state.set_caret_at(state.line_count() / 2, 10);
    return state;
}

void BM_EditorKeyType(benchmark::State& bench) {
    EditorState state = big_state(100 * kMB);
    const auto key = key_char("x");
    for (auto _ : bench) {
        benchmark::DoNotOptimize(state.apply_key(key));
        // Nothing in this loop consumes the queued parser records, so clearing them past 4096
        // keeps the queue from growing with the iteration count.
        if (state.pending_edits.size() > 4096) state.pending_edits.clear();
    }
}
BENCHMARK(BM_EditorKeyType)->Name("BM_EditorKey/type/100MB")->Unit(benchmark::kMicrosecond);

// One undo and one redo per iteration; items are keys.
void BM_EditorKeyUndo(benchmark::State& bench) {
    EditorState state = big_state(100 * kMB);
    // 20 rounds of three keys give 60 typed characters of history to undo and redo.
    for (int i = 0; i < 20; ++i) {
        state.apply_key(key_char("x"));
        state.apply_key(key_char(" "));
        state.apply_key(key_char("é"));
    }
    const auto undo = key_char("z", true);
    const auto redo = key_char("y", true);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(state.apply_key(undo));
        benchmark::DoNotOptimize(state.apply_key(redo));
        if (state.pending_edits.size() > 4096) state.pending_edits.clear();
    }
    // Two keys per iteration, so items per second count keys.
    bench.SetItemsProcessed(bench.iterations() * 2);
}
BENCHMARK(BM_EditorKeyUndo)->Name("BM_EditorKey/undo/100MB")->Unit(benchmark::kMicrosecond);

void BM_EditorKeyMulticursor(benchmark::State& bench) {
    EditorState state = big_state(10 * kMB);
    const std::size_t lines = state.line_count();
    state.set_caret_at(0, 3);
    for (std::size_t i = 1; i < 10'000; ++i)
        state.add_cursor_at(i * (lines - 1) / 10'000, 3 + i % 20);
    const auto key = key_char("x");
    for (auto _ : bench) {
        benchmark::DoNotOptimize(state.apply_key(key));
        // Each key queues a record per cursor, up to 10,000, so the queue is emptied every
        // iteration.
        state.pending_edits.clear();
    }
    // Primary plus extras; fewer than 10,000 when add_cursor_at skipped a position already holding
    // a caret.
    bench.counters["cursors"] = static_cast<double>(state.extra_cursors.size() + 1);
}
BENCHMARK(BM_EditorKeyMulticursor)->Name("BM_EditorKey/multicursor")->Unit(benchmark::kMillisecond);

void BM_HighlightedSpansCached(benchmark::State& bench) {
    EditorState state;
    std::string text;
    for (int i = 0; i < 10'000; ++i)
        text += "fn main() { let x = \"text\"; return x + 1; } // note\n";
    state.set_text(text);
    // This first call computes the spans; the text never changes afterwards, so the loop times
    // only the cached result being handed out.
    benchmark::DoNotOptimize(state.highlighted_spans(Language::Rust));
    for (auto _ : bench)
        benchmark::DoNotOptimize(state.highlighted_spans(Language::Rust));
}
BENCHMARK(BM_HighlightedSpansCached)->Name("BM_HighlightedSpans/cached");

}  // namespace
